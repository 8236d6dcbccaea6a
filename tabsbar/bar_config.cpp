/*
 * Fills the shared Bar state that the rest of the bar reads: settings from the registry, pixel
 * sizes, theme colours, display scale and fonts. LoadBarConfig reads the base values first and
 * then derives sizes and colours from them. InitDpiAwareness runs before it at start-up, so the
 * logged scale is the measured one.
 */
#include "tabsbar/bar_config.h"

#include "common/settings_registry.h"
#include "tabsbar/bar_state.h"

// The pixel fields are derived copies, so this has to run again whenever a base size changes.
void ScaleBarMetrics() {
  Bar.tabHeightPx = Sp(Bar.tabHeight);
  Bar.padPx = Sp(Bar.pad);
  Bar.maxTabPx = Sp(Bar.maxTab);
  Bar.minTabPx = Sp(Bar.minTab);
  Bar.closeZonePx = Sp(18);
}

void UpdateThemeColors() {
  ThemeColors t = ThemeColorsFor(Bar.barColor);
  Bar.textColor = t.text;
  Bar.secondaryColor = t.secondary;
  Bar.lineColor = t.line;
  Bar.arrowColor = t.arrow;
}

void LoadBarConfig() {
  // The value already in Bar serves as the default, so a missing registry value changes nothing
  // before the clamp.
  Bar.tabHeight = ClampBarTabHeight(static_cast<uint32_t>(RegReadDword(L"TabH", Bar.tabHeight)));
  Bar.maxTab = ClampTabWidthSetting(static_cast<uint32_t>(RegReadDword(L"MaxTab", Bar.maxTab)));
  Bar.minTab = ClampTabWidthSetting(static_cast<uint32_t>(RegReadDword(L"MinTab", Bar.minTab)));
  Bar.pad = ClampPadSetting(static_cast<uint32_t>(RegReadDword(L"Pad", Bar.pad)));
  Bar.revealEdge = ClampRevealEdge(RegReadDword(L"RevealEdge", Bar.revealEdge));
  Bar.hotGrow = ClampHotGrowSetting(static_cast<uint32_t>(RegReadDword(L"HotGrow", Bar.hotGrow)));
  Bar.barPos = RegReadDword(L"BarPos", Bar.barPos);
  Bar.autoHide = RegReadDword(L"BarAutoHide", Bar.autoHide);
  ScaleBarMetrics();
  DWORD color = 0;
  // Drops the top byte, so 0xFF123456 becomes 0x123456. A result of 0 counts as no stored colour,
  // and barColor then keeps its value.
  if (ReadSettingDword(L"BarColor", &color)) Bar.storedBarColor = color & 0xFFFFFF;
  if (Bar.storedBarColor != 0) Bar.barColor = Bar.storedBarColor;
  UpdateThemeColors();
  BarLog("config: pos=%d autohide=%d tabh=%d pad=%d reveal=%d grow=%d scale=%.2f", Bar.barPos, Bar.autoHide,
         Bar.tabHeightPx, Bar.padPx, Bar.revealEdge, Bar.hotGrow, Bar.scale);
}

void InitDpiAwareness() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  // Looked up at run time because older Windows versions lack this function. If it is missing or
  // refuses, the older SetProcessDPIAware is used.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto setContext = user32 ? reinterpret_cast<SetContextFn>(
                                 reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                           : nullptr;
  if (!setContext || !setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) SetProcessDPIAware();
  // Measured after the awareness call, since an unaware process is told 96 whatever the display
  // uses.
  HDC screen = GetDC(nullptr);
  int logPixels = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  Bar.scale = ScaleFromLogPixels(logPixels, Bar.scale);
}

void CreateBarFonts(bool recreate) {
  // Resetting the handles makes the null checks below build new fonts; without `recreate`,
  // existing ones stay.
  if (recreate) {
    for (HFONT* f : {&Bar.fontNormal, &Bar.fontSemibold, &Bar.fontBadge}) {
      if (*f) DeleteObject(*f);
      *f = nullptr;
    }
  }
  auto make = [](int height, int weight) {
    return CreateFontW(-Sp(height), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                       L"Segoe UI");
  };
  if (!Bar.fontNormal) Bar.fontNormal = make(13, FW_NORMAL);
  if (!Bar.fontSemibold) Bar.fontSemibold = make(13, FW_SEMIBOLD);
  if (!Bar.fontBadge) Bar.fontBadge = make(11, FW_BOLD);
}
