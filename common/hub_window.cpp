/*
 * Builds a fixed-size window with a tab control and one or two child pages, keeping at most one
 * such window at a time. ShowHub first works out the scale, texts and page heights into the shared
 * HubUi, then creates the window, whose creation and size handlers read those values. On the
 * settings page each user change runs ApplySettingsPage, which writes the settings to the registry
 * and posts a reload message to the bar window. FillSettingsPage carries the values the other way,
 * with a flag that stops them from being written back. Destroying the window clears its handles,
 * so the next ShowHub starts afresh.
 */
#include "common/hub_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "common/hub.h"
#include "common/hub_text.h"
#include "common/settings_registry.h"
#include "common/ui_strings.h"
#include "common/usage.h"

namespace {

const int kTabId = 1;
// CheckRadioButton clears the whole id range from IdTop to IdBottom, so the two must stay adjacent
// with no other control's id between them.
enum SettingsControl {
  IdTop = 2001,
  IdBottom = 2002,
  IdAutoHide = 2003,
  IdHeightValue = 2004,
  IdHeightSlider = 2005,
  IdAutoStart = 2006,
  IdLogToFile = 2007,
  IdSettingsStatic = 2011,
};
enum AboutControl { IdDescription = 2102, IdVersion = 2104, IdStats = 2106, IdRule1 = 2108, IdRule2 = 2110 };

// The window handles are valid only while the hub exists and are nulled in WM_DESTROY. Scale,
// sizes and texts are recomputed whenever a new hub is opened, while the fonts are kept and reused
// by later hubs.
struct HubState {
  HWND hub = nullptr;
  HWND tab = nullptr;
  HWND settingsPage = nullptr;
  HWND aboutPage = nullptr;
  float scale = 1.0f;
  int pageWidth = 0;
  int settingsHeight = 0;
  int aboutHeight = 0;
  // True while FillSettingsPage sets the controls, so that a notification arriving meanwhile does
  // not save half-filled values.
  bool filling = false;
  HFONT messageFont = nullptr;
  HFONT boldFont = nullptr;
  std::wstring statsText;
  std::wstring versionText;
};
HubState HubUi;

// Turns 96-dpi units into pixels, rounded to nearest: at scale 1.25, S(30) is 37.5 + 0.5, cut to
// 38. It is valid only after ShowHub has set the scale, and the cast rounds correctly only for
// values that are not negative.
int S(int v) { return static_cast<int>(v * HubUi.scale + 0.5f); }

// HubWindowSize and CreateWindowExW must use the same pair of styles, otherwise the computed frame
// would not fit the real one and the client area would come out wrong.
const DWORD kHubStyle = WS_POPUPWINDOW | WS_DLGFRAME;
const DWORD kHubExStyle = WS_EX_DLGMODALFRAME;

HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// A failed creation leaves the cache null, so the next call tries again. WM_SETFONT does not hand
// over ownership, so the controls merely borrow this handle and it must outlive them.
HFONT MessageFont() {
  if (!HubUi.messageFont) HubUi.messageFont = CreateMessageFont();
  return HubUi.messageFont;
}

// When the metrics cannot be read, the regular font is returned without being cached, so a later
// call can still produce the bold one.
HFONT BoldFont() {
  if (HubUi.boldFont) return HubUi.boldFont;
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return MessageFont();
  metrics.lfMessageFont.lfWeight = FW_BOLD;
  HubUi.boldFont = CreateFontIndirectW(&metrics.lfMessageFont);
  return HubUi.boldFont;
}

// DT_CALCRECT draws nothing: it keeps the given pixel width and moves r.bottom down to fit the
// wrapped lines. The result holds for the message font, or for the DC's default font when that
// could not be created.
int MeasureWrappedTextHeight(HWND window, const std::wstring& text, int width) {
  HDC dc = GetDC(window);
  HFONT font = MessageFont();
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  RECT r = {0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  return r.bottom - r.top;
}

// The size of a one-line text in the message font.
SIZE MeasureLineText(HWND window, const wchar_t* text) {
  HDC dc = GetDC(window);
  HFONT font = MessageFont();
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

std::wstring GetToolDescription() {
  const wchar_t* text = Hub.tool == HubToolTabsBar
                            ? Localize(L"窗口标签：鼠标贴上/下沿唤出条，点一下就到。\n\n· 空白处右键：全部最小化/最大化、全部关闭、自动隐藏、置顶/置底、刷新列表\n· 右键「设置…」里改任何一项都即时生效，无需保存\n· 不移动任何窗口，也不接管几何位置")
                            : Localize(L"桌面抽屉：按类型自动收纳，Inbox 就是你的桌面。\n\n· 右键「新建标签」把某类从 Inbox 抽走；面板里滚轮滚动\n· 不移动、不隐藏桌面原图标，零侵入\n· 设置、关于都在右键菜单里，没有托盘图标");
  // At most 511 characters and the terminator fit, so a longer translation is cut. Measuring and
  // control creation both call this function and therefore see the same text.
  wchar_t buffer[512];
  lstrcpynW(buffer, text, 512);
  return buffer;
}

int MeasureToolDescription(HWND window) { return MeasureWrappedTextHeight(window, GetToolDescription(), S(432)); }

std::wstring BuildUsageStatsText() {
  // The counters must be loaded before UsageCount reads them.
  EnsureUsageLoaded();
  // UsageStatsTextFor takes seven counters, but its array parameter is just a pointer, so the
  // compiler does not check that kUsageCounterCount matches.
  uint64_t counts[kUsageCounterCount];
  for (int i = 0; i < kUsageCounterCount; ++i) counts[i] = UsageCount(i);
  return UsageStatsTextFor(Hub.tool == HubToolTabsBar, counts, GetUserDefaultUILanguage());
}

std::wstring BuildVersionText() {
  wchar_t text[256];
  // A translation of this format must keep three %ls fields in the same order, because the
  // arguments are passed by position.
  _snwprintf(text, 255, Localize(L"%ls\u3000\u00B7\u3000版本 %ls\u3000\u00B7\u3000%ls"), HubToolName(Hub.tool),
             L"1.8.0", L"Kestu");
  // _snwprintf writes no terminator when the text fills all 255 characters, so the last element is
  // set by hand.
  text[255] = L'\0';
  return text;
}

// For a child window the menu parameter of CreateWindowExW carries the control id, which is why id
// is cast to HMENU.
HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y,
                        int width, int height, int id) {
  return CreateWindowExW(0, className, text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

// The pages are children, so destroying only the page would leave an empty hub behind; GA_ROOT
// climbs to the top-level window.
void CloseRootWindow(HWND window) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (root) DestroyWindow(root);
}

HICON LoadProgramIcon(int size) {
  HINSTANCE instance = Hub.instance ? Hub.instance : GetModuleHandleW(nullptr);
  // Icon resource 103 is tried first and resource 1 is the fallback; the result is null when
  // neither loads.
  HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(103), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
  if (!icon) icon = LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
  return static_cast<HICON>(icon);
}

// Walks the direct children only, so it has to run after the controls have been created.
void SetFontOfChildren(HWND parent, HFONT font) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

int PageHeight(HubPage page) { return page == HubPageSettings ? HubUi.settingsHeight : HubUi.aboutHeight; }
HWND PageWindow(HubPage page) { return page == HubPageSettings ? HubUi.settingsPage : HubUi.aboutPage; }

// Tabs: Lumvex has Settings then About, Caskel only About.
HubPage PageOfTab(int index) {
  if (Hub.tool == HubToolTabsBar && index == 0) return HubPageSettings;
  return HubPageAbout;
}
// The inverse of PageOfTab. Without a settings tab both pages map to index 0, the only tab there
// is.
int TabOfPage(HubPage page) { return Hub.tool == HubToolTabsBar && page == HubPageAbout ? 1 : 0; }

// The client area is the page height plus S(30) and two S(10) margins. At scale 1 a 180-pixel page
// gives 468 x 230, and AdjustWindowRectEx adds the frame. ShowHubPage compares against the same
// height formula, so both must change together.
SIZE HubWindowSize(HubPage page) {
  RECT r = {0, 0, S(468), PageHeight(page) + S(30) + 2 * S(10)};
  AdjustWindowRectEx(&r, kHubStyle, FALSE, kHubExStyle);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Swaps the visible page and fits the hub to its height. Showing a hidden settings page sends it
// WM_SHOWWINDOW, which reloads its controls.
void ShowHubPage(HubPage page) {
  HWND shown = PageWindow(page);
  HWND other = PageWindow(page == HubPageSettings ? HubPageAbout : HubPageSettings);
  if (shown) ShowWindow(shown, SW_SHOW);
  if (other) ShowWindow(other, SW_HIDE);
  // The tab control is a sibling that covers the whole client area, so the page must be raised
  // above it to be seen.
  if (shown) SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (!HubUi.hub) return;
  RECT client;
  GetClientRect(HubUi.hub, &client);
  // The window is resized only when the height differs. A resize sends WM_SIZE, and OnHubSize then
  // places the pages again.
  if (client.bottom - client.top == PageHeight(page) + S(30) + 2 * S(10)) return;
  SIZE size = HubWindowSize(page);
  SetWindowPos(HubUi.hub, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

// Settings page.

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The bar values come from the registry, whereas auto-start and logging come from the in-memory
// Hub.
void FillSettingsPage(HWND page) {
  HubUi.filling = true;
  TabsBarSettings settings = ReadTabsBarSettings();
  CheckRadioButton(page, IdTop, IdBottom, settings.bottom ? IdBottom : IdTop);
  CheckDlgButton(page, IdAutoHide, settings.autoHide ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IdAutoStart, Hub.startWithWindows ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, IdLogToFile, Hub.logEnabled ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(page, IdHeightSlider, TBM_SETPOS, TRUE, settings.tabHeight);
  wchar_t label[32];
  _snwprintf(label, 31, L"%lu px", static_cast<unsigned long>(settings.tabHeight));
  label[31] = L'\0';
  SetDlgItemTextW(page, IdHeightValue, label);
  HubUi.filling = false;
}

// Saves the whole page on each change, not just the control that was touched, so the controls must
// have been filled before it runs.
void ApplySettingsPage(HWND page) {
  bool bottom = Checked(page, IdBottom);
  bool autoHide = Checked(page, IdAutoHide);
  int height = static_cast<int>(SendDlgItemMessageW(page, IdHeightSlider, TBM_GETPOS, 0, 0));
  // An out-of-range position keeps the stored height. If the slider were missing, for instance,
  // SendDlgItemMessageW would return 0, which is below 20.
  if (height < 20 || height > 64) height = ReadTabsBarSettings().tabHeight;
  bool autoStart = Checked(page, IdAutoStart);
  // The start-up entry is touched only when the box really changed, so dragging the slider does
  // not rewrite it at every step.
  if (autoStart != Hub.startWithWindows) {
    Hub.startWithWindows = autoStart;
    SetToolAutoStart(autoStart);
  }
  Hub.logEnabled = Checked(page, IdLogToFile);
  WriteSettingDword(L"BarPos", bottom ? 1 : 0);
  WriteSettingDword(L"BarAutoHide", autoHide ? 1 : 0);
  WriteSettingDword(L"TabH", static_cast<DWORD>(height));
  WriteSettingDword(L"StartWithWindows", Hub.startWithWindows ? 1 : 0);
  WriteSettingDword(L"LogEnabled", Hub.logEnabled ? 1 : 0);
  // Posted after the registry writes, so a receiver that rereads the settings finds the new ones,
  // and posting keeps the hub from waiting on another process. RegisterWindowMessageW gives the
  // same number to every program that registers this string. With no bar window nothing is sent.
  if (HWND bar = FindWindowW(L"LumvexWindow", nullptr)) {
    PostMessageW(bar, RegisterWindowMessageW(L"LumvexReloadConfig"), 0, 0);
  }
}

void CreateSettingsControls(HWND page) {
  // Registers the trackbar class, without which creating the slider below would fail.
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  // The two radios and the height label are as wide as their texts need, at least their 96-dpi sizes; what
  // follows them on their row moves right.
  const wchar_t* topText = Localize(L"屏幕顶部");
  const wchar_t* bottomText = Localize(L"屏幕底部");
  const wchar_t* heightText = Localize(L"条高度");
  int mark = GetSystemMetrics(SM_CXMENUCHECK) + S(10);  // the radio's circle, its gap and the focus frame
  int topWidth = std::max(S(96), static_cast<int>(MeasureLineText(page, topText).cx) + mark);
  // At scale 1 a 96-pixel first radio puts the second at 8 + 96 + 12 = 116; a 130-pixel one pushes
  // it to 150.
  int bottomX = std::max(S(116), S(8) + topWidth + S(12));
  int bottomWidth = std::max(S(96), static_cast<int>(MeasureLineText(page, bottomText).cx) + mark);
  SIZE heightSize = MeasureLineText(page, heightText);
  int labelWidth = std::max(S(56), static_cast<int>(heightSize.cx) + S(2));
  int labelHeight = std::max(S(20), static_cast<int>(heightSize.cy));
  int sliderX = std::max(S(64), S(8) + labelWidth + S(4));
  // The slider's right edge stays at S(364), clear of the value label at S(372), so a wider label
  // shortens the slider. At scale 1 a 56-pixel label gives sliderX 68 and a width of 296.
  int sliderWidth = S(364) - sliderX;
  // WS_GROUP starts the radio group here. The second radio lacks it and so joins the group, which
  // lets Windows clear one when the other is clicked.
  CreateChildControl(page, L"BUTTON", topText, WS_GROUP | BS_AUTORADIOBUTTON, S(8), S(8), topWidth, S(22), IdTop);
  CreateChildControl(page, L"BUTTON", bottomText, BS_AUTORADIOBUTTON, bottomX, S(8), bottomWidth, S(22), IdBottom);
  CreateChildControl(page, L"BUTTON", Localize(L"自动启动"), BS_AUTOCHECKBOX, S(8), S(36), S(300), S(22), IdAutoStart);
  CreateChildControl(page, L"BUTTON", Localize(L"自动隐藏"), BS_AUTOCHECKBOX, S(8), S(64), S(300), S(22), IdAutoHide);
  CreateChildControl(page, L"BUTTON", Localize(L"记录日志"), BS_AUTOCHECKBOX, S(8), S(92), S(300), S(22), IdLogToFile);
  CreateChildControl(page, L"STATIC", L"", SS_ETCHEDHORZ, S(8), S(120), S(444), S(1), IdSettingsStatic);
  CreateChildControl(page, L"STATIC", heightText, 0, S(8), S(140), labelWidth, labelHeight, IdSettingsStatic);
  HWND slider = CreateChildControl(page, TRACKBAR_CLASSW, L"", WS_TABSTOP | TBS_AUTOTICKS, sliderX, S(134),
                                   sliderWidth, S(32), IdHeightSlider);
  CreateChildControl(page, L"STATIC", L"", SS_RIGHT, S(372), S(140), S(80), S(20), IdHeightValue);
  // These bounds match the check in ApplySettingsPage and the limits of ClampTabHeightUnsigned;
  // change them together.
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(20, 64));
  // One tick every 4 pixels of height gives 12 ticks from 20 to 64. This takes effect only with
  // TBS_AUTOTICKS.
  SendMessageW(slider, TBM_SETTICFREQ, 4, 0);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, 4);
  SendMessageW(slider, TBM_SETLINESIZE, 0, 1);
  FillSettingsPage(page);
  SetFontOfChildren(page, MessageFont());
}

// The helpers get the page handle as an argument because HubUi.settingsPage is still null during
// WM_CREATE: it is assigned once CreateWindowExW returns.
LRESULT CALLBACK SettingsPageWndProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateSettingsControls(page);
      return 0;
    case WM_SHOWWINDOW:
      // Refilled each time the page appears, since the stored values may have changed while it was
      // hidden.
      if (wParam) FillSettingsPage(page);
      break;
    case WM_COMMAND: {
      UINT id = LOWORD(wParam);
      if (id == IDOK || id == IDCANCEL) {
        CloseRootWindow(page);
        return 0;
      }
      bool toggle = id == IdTop || id == IdBottom || id == IdAutoHide || id == IdAutoStart || id == IdLogToFile;
      // Buttons send other notifications through WM_COMMAND too, so only real clicks outside a
      // fill are saved.
      if (toggle && HIWORD(wParam) == BN_CLICKED && !HubUi.filling) ApplySettingsPage(page);
      return 0;
    }
    case WM_HSCROLL:
      // For a trackbar lParam is the control's handle. The label and the saved height follow each
      // movement, so a drag takes effect at once.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(page, IdHeightSlider)) {
        int pos = static_cast<int>(SendDlgItemMessageW(page, IdHeightSlider, TBM_GETPOS, 0, 0));
        wchar_t label[32];
        _snwprintf(label, 31, L"%d px", pos);
        label[31] = L'\0';
        SetDlgItemTextW(page, IdHeightValue, label);
        if (!HubUi.filling) ApplySettingsPage(page);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) CloseRootWindow(page);
      return 0;
    case WM_CLOSE:
      CloseRootWindow(page);
      return 0;
  }
  return DefWindowProcW(page, message, wParam, lParam);
}

// About page.

struct AboutLayout {
  int descriptionHeight = 0;
  int statsHeight = 0;
  int height = 0;
};

// Adds up the same vertical steps as CreateAboutControls, and the two must stay in step or the
// last line is cut off. At scale 1 a 100-pixel description without statistics gives 12 + 100 + 12
// + 2 + 8 + 20 = 154; 16 pixels of statistics add 18, making 172.
AboutLayout LayoutAbout(HWND measure) {
  AboutLayout layout;
  layout.descriptionHeight = MeasureToolDescription(measure);
  int y = S(12) + layout.descriptionHeight + S(12) + S(2);
  if (!HubUi.statsText.empty()) {
    layout.statsHeight = MeasureWrappedTextHeight(measure, HubUi.statsText, S(432));
    y += layout.statsHeight + S(2);
  }
  y += S(8) + S(20);
  layout.height = y;
  return layout;
}

void CreateAboutControls(HWND page) {
  AboutLayout layout = LayoutAbout(page);
  int x = S(14), w = S(432);
  int y = S(12);
  // The temporary string lives until the call returns, which is long enough because the control
  // keeps its own copy of the text.
  CreateChildControl(page, L"STATIC", GetToolDescription().c_str(), 0, x, y, w, layout.descriptionHeight,
                     IdDescription);
  y += layout.descriptionHeight + S(12);
  CreateChildControl(page, L"STATIC", L"", SS_ETCHEDHORZ, x, y, w, S(2), IdRule1);
  y += S(2);
  if (!HubUi.statsText.empty()) {
    CreateChildControl(page, L"STATIC", HubUi.statsText.c_str(), 0, x, y, w, layout.statsHeight, IdStats);
    y += layout.statsHeight;
    CreateChildControl(page, L"STATIC", L"", SS_ETCHEDHORZ, x, y, w, S(2), IdRule2);
    y += S(2);
  }
  y += S(8);
  CreateChildControl(page, L"STATIC", HubUi.versionText.c_str(), 0, x, y, w, S(20), IdVersion);
  SetFontOfChildren(page, MessageFont());
  // Must follow SetFontOfChildren, which would otherwise put the regular font back. The control is
  // absent when there is no statistics text.
  if (HWND stats = GetDlgItem(page, IdStats)) SendMessageW(stats, WM_SETFONT, reinterpret_cast<WPARAM>(BoldFont()), TRUE);
}

LRESULT CALLBACK AboutPageWndProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateAboutControls(page);
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, TRANSPARENT);
      int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      if (id == IdVersion) SetTextColor(dc, RGB(110, 110, 110));
      if (id == IdStats) SetTextColor(dc, RGB(0, 120, 175));
      // The returned brush fills the background behind the text and matches the page's own colour.
      // It belongs to the system, so it must not be deleted.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) CloseRootWindow(page);
      return 0;
    case WM_CLOSE:
      CloseRootWindow(page);
      return 0;
  }
  return DefWindowProcW(page, message, wParam, lParam);
}

// The hub.

void OnHubCreate(HWND hub) {
  // Stored here because CreateWindowExW has not yet returned to ShowHub while WM_CREATE runs.
  HubUi.hub = hub;
  MessageFont();
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hub, GWLP_HINSTANCE));
  // The 100 x 30 size lasts only until OnHubSize stretches the control over the client area.
  // WS_CLIPSIBLINGS keeps it from painting over the page above it.
  HubUi.tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, 0, 100,
                              30, hub, reinterpret_cast<HMENU>(kTabId), instance, nullptr);
  int index = 0;
  auto addTab = [&](const wchar_t* label) {
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(label);
    SendMessageW(HubUi.tab, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
  };
  // The insertion order must agree with PageOfTab and TabOfPage, which take Settings as index 0
  // when it exists.
  if (Hub.tool == HubToolTabsBar) addTab(Localize(L"设置"));
  addTab(Localize(L"关于"));
  SendMessageW(HubUi.tab, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont()), TRUE);
  if (Hub.tool == HubToolTabsBar) {
    // Both pages are created without WS_VISIBLE and stay hidden until ShowHubPage picks one. Their
    // sizes must already be in HubUi.
    HubUi.settingsPage = CreateWindowExW(0, L"OrvellaSettingsWindow", L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0,
                                         HubUi.pageWidth, HubUi.settingsHeight, hub, nullptr, instance, nullptr);
  }
  HubUi.aboutPage = CreateWindowExW(0, L"OrvellaAboutWindow", L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, HubUi.pageWidth,
                                    HubUi.aboutHeight, hub, nullptr, instance, nullptr);
}

void OnHubSize(HWND hub) {
  RECT client;
  GetClientRect(hub, &client);
  SetWindowPos(HubUi.tab, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT display = client;
  // With FALSE the message shrinks the control's rectangle to the area below the tabs, where the
  // pages go.
  SendMessageW(HubUi.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  // Centres the page: a display area from 4 to 466 is 462 wide, so a 460-pixel page starts at 4 +
  // 1 = 5.
  int left = display.left + (display.right - display.left - HubUi.pageWidth) / 2;
  int top = display.top + S(2);
  if (HubUi.settingsPage) {
    SetWindowPos(HubUi.settingsPage, nullptr, left, top, HubUi.pageWidth, HubUi.settingsHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (HubUi.aboutPage) {
    SetWindowPos(HubUi.aboutPage, nullptr, left, top, HubUi.pageWidth, HubUi.aboutHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HubLog(L"hub size %dx%d", static_cast<int>(client.right), static_cast<int>(client.bottom));
  // TCM_GETCURSEL returns -1 when no tab is selected, which is treated as the first tab.
  int selected = static_cast<int>(SendMessageW(HubUi.tab, TCM_GETCURSEL, 0, 0));
  if (HWND page = PageWindow(PageOfTab(selected < 0 ? 0 : selected))) {
    SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

LRESULT CALLBACK HubWndProc(HWND hub, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnHubCreate(hub);
      return 0;
    case WM_SIZE:
      OnHubSize(hub);
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == kTabId && header->code == TCN_SELCHANGE) {
        int selected = static_cast<int>(SendMessageW(HubUi.tab, TCM_GETCURSEL, 0, 0));
        ShowHubPage(PageOfTab(selected < 0 ? 0 : selected));
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(hub);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hub);
      return 0;
    // Clearing the handles makes the next ShowHub create a new window instead of using dead ones.
    // PostQuitMessage is not called, so closing the hub does not end the thread's message loop.
    case WM_DESTROY:
      HubUi.hub = nullptr;
      HubUi.tab = nullptr;
      HubUi.settingsPage = nullptr;
      HubUi.aboutPage = nullptr;
      return 0;
  }
  return DefWindowProcW(hub, message, wParam, lParam);
}

// Runs for each new hub. From the second time on RegisterClassExW fails because the classes exist,
// and its result is ignored since the first registration still serves.
void RegisterHubClasses(HINSTANCE instance) {
  struct ClassEntry {
    const wchar_t* name;
    WNDPROC proc;
  };
  const ClassEntry classes[] = {{L"OrvellaSettingsWindow", SettingsPageWndProc},
                                {L"OrvellaAboutWindow", AboutPageWndProc},
                                {L"OrvellaHubWindow", HubWndProc}};
  for (const ClassEntry& entry : classes) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = entry.proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour can stand in for a brush here when passed as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = entry.name;
    RegisterClassExW(&wc);
  }
}

}  // namespace

HWND HubWindow() { return HubUi.hub; }

// An existing hub is only switched and brought forward, so its statistics text stays as it was
// when the window was created.
void ShowHub(HubPage page) {
  if (Hub.tool != HubToolTabsBar) page = HubPageAbout;
  if (HubUi.hub) {
    // TCM_SETCURSEL does not raise TCN_SELCHANGE, so the page has to be switched explicitly.
    SendMessageW(HubUi.tab, TCM_SETCURSEL, TabOfPage(page), 0);
    ShowHubPage(page);
    SetForegroundWindow(HubUi.hub);
    return;
  }
  ReloadUsageCounters();
  HINSTANCE instance = Hub.instance ? Hub.instance : GetModuleHandleW(nullptr);
  RegisterHubClasses(instance);
  // The scale comes first because S() uses it in the sizes that follow, and the statistics text
  // must be set before LayoutAbout measures it. The desktop window lends its DC since no hub
  // exists yet.
  HubUi.scale = MainWindowScale();
  HubUi.pageWidth = S(460);
  HubUi.settingsHeight = S(180);
  HubUi.statsText = BuildUsageStatsText();
  HubUi.versionText = BuildVersionText();
  HubUi.aboutHeight = LayoutAbout(GetDesktopWindow()).height;

  SIZE size = HubWindowSize(page);
  // Centres on the primary monitor: 1920 pixels and a 474-pixel window give x = 723.
  int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  HWND hub = CreateWindowExW(kHubExStyle, L"OrvellaHubWindow", HubToolName(Hub.tool), kHubStyle, x, y, size.cx,
                             size.cy, nullptr, nullptr, instance, nullptr);
  // WM_CREATE may already have stored the handle before creation failed, so it is cleared again.
  if (!hub) {
    HubUi.hub = nullptr;
    return;
  }
  // WM_CREATE ran inside CreateWindowExW, so the tab control is already there.
  SendMessageW(HubUi.tab, TCM_SETCURSEL, TabOfPage(page), 0);
  SendMessageW(hub, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadProgramIcon(GetSystemMetrics(SM_CXICON))));
  SendMessageW(hub, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadProgramIcon(GetSystemMetrics(SM_CXSMICON))));
  ShowWindow(hub, SW_SHOW);
  SetForegroundWindow(hub);
  ShowHubPage(page);
}
