#include "common/hub_text.h"

std::wstring ExeFolderOf(const std::wstring& modulePath) {
  size_t slash = modulePath.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return modulePath.substr(0, slash);
}

bool HubLogNeedsRotation(uint32_t sizeLow, uint32_t sizeHigh) { return sizeHigh != 0 || sizeLow > 0x3FFFFF; }

std::wstring RunEntryText(const std::wstring& exeFolder, const wchar_t* toolName) {
  return L"\"" + exeFolder + L"\\" + toolName + L".exe\"";
}

uint32_t ClampTabHeightUnsigned(uint32_t stored) {
  if (stored > 64) stored = 64;
  if (stored < 20) stored = 20;
  return stored;
}

TabsBarSettings MakeTabsBarSettings(bool hasPos, uint32_t pos, bool hasAutoHide, uint32_t autoHide, bool hasHeight,
                                    uint32_t height) {
  TabsBarSettings s;
  if (hasPos) s.bottom = pos != 0;
  if (hasAutoHide) s.autoHide = autoHide != 0;
  if (hasHeight) s.tabHeight = static_cast<int>(ClampTabHeightUnsigned(height));
  return s;
}
