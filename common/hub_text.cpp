/*
 * Holds the hub's rules for paths, limits and display text. The functions take what they need as
 * parameters and read no registry value, file or Hub field themselves, so callers fetch the data
 * first and pass it in.
 */
#include "common/hub_text.h"

#include "common/compact_count.h"
#include "common/ui_strings.h"

std::wstring ExeFolderOf(const std::wstring& modulePath) {
  size_t slash = modulePath.find_last_of(L"\\/");
  // A bare file name gives the current directory, so a name can still be appended after a
  // backslash.
  if (slash == std::wstring::npos) return L".";
  return modulePath.substr(0, slash);
}

// 0x3FFFFF is 4194303, so a file of exactly 4 MiB rotates; a non-zero high half means 4 GiB or
// more.
bool HubLogNeedsRotation(uint32_t sizeLow, uint32_t sizeHigh) { return sizeHigh != 0 || sizeLow > 0x3FFFFF; }

std::wstring RunEntryText(const std::wstring& exeFolder, const wchar_t* toolName) {
  // The quotes keep a folder with spaces in one piece when the entry is run as a command line.
  return L"\"" + exeFolder + L"\\" + toolName + L".exe\"";
}

uint32_t ClampTabHeightUnsigned(uint32_t stored) {
  // The comparison is unsigned, so a stored -1 arrives as 4294967295 and becomes 64, not 20.
  if (stored > 64) stored = 64;
  if (stored < 20) stored = 20;
  return stored;
}

TabsBarSettings MakeTabsBarSettings(bool hasPos, uint32_t pos, bool hasAutoHide, uint32_t autoHide, bool hasHeight,
                                    uint32_t height) {
  TabsBarSettings s;
  // A value that is absent keeps the default of TabsBarSettings.
  if (hasPos) s.bottom = pos != 0;
  if (hasAutoHide) s.autoHide = autoHide != 0;
  if (hasHeight) s.tabHeight = static_cast<int>(ClampTabHeightUnsigned(height));
  return s;
}

std::wstring ReplaceFirstPlaceholder(const std::wstring& text, const std::wstring& placeholder,
                                     const std::wstring& replacement) {
  // Searching for an empty placeholder would match at 0 and put the replacement in front of the
  // text.
  size_t at = placeholder.empty() ? std::wstring::npos : text.find(placeholder);
  if (at == std::wstring::npos) return text;
  return text.substr(0, at) + replacement + text.substr(at + placeholder.size());
}

std::wstring UsageStatsTextFor(bool tabsBar, const uint64_t counts[7], uint16_t uiLanguage) {
  struct Line {
    int counter;
    const wchar_t* format;
  };
  // Counter indexes: 0 switch, 1 peek, 2 search, 3 peak windows, 4 open, 5 drawer, 6 fold.
  static const Line kBarLines[] = {{0, L"切换 %ls 次"}, {6, L"同应用折叠 %ls 次"}, {3, L"忙时同屏窗口峰值 %ls 个"}};
  static const Line kDrawerLines[] = {
      {1, L"预览 %ls 个文件"}, {4, L"打开 %ls 次"}, {2, L"搜索 %ls 次"}, {5, L"换抽屉 %ls 次"}};
  // The low ten bits are the primary language, so 0x0804 and 0x0404 both give 4, Chinese.
  bool chinese = (uiLanguage & 0x3FF) == 4;
  const Line* lines = tabsBar ? kBarLines : kDrawerLines;
  size_t count = tabsBar ? 3 : 4;
  std::wstring text;
  for (size_t i = 0; i < count; ++i) {
    if (!text.empty()) text += L" \u00B7 ";
    // %ls is replaced as plain text, not by a printf call, so the count can be inserted already
    // formatted.
    text += ReplaceFirstPlaceholder(LocalizeForLanguage(lines[i].format, uiLanguage), L"%ls",
                                    FormatCompactCount(counts[lines[i].counter], chinese));
  }
  return text;
}
