// The bar's context menu with its owner-drawn header, the colour chooser and the "+" button.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <string>

#include "common/drawer_logo.h"
#include "common/hub.h"
#include "common/hub_commands.h"
#include "common/ui_strings.h"
#include "common/updater.h"
#include "tabsbar/shell_items.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_input.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

namespace {

// Marks the owner-drawn row. BuildMenu appends it disabled, so it cannot be chosen, and
// OnBarMenuItem picks its measure and draw messages out by this id.
const UINT kHeaderItem = 4242;
const wchar_t kMakerName[] = L"Kestu";

// RunBarCommand offers an id to HandleHubCommand first, so these values must stay clear of the
// IDM_ ids used in the same menu. Zero must stay unused too, because ShowBarMenu reads it as a
// dismissed menu.
enum BarCommand : UINT {
  CmdOtherEdge = 10,
  CmdAutoHide = 11,
  CmdRefresh = 12,
  CmdMinimizeAll = 30,
  CmdMaximizeAll = 31,
  CmdCloseAll = 32,
  CmdExit = 207,
};

// GetDpiForWindow is looked up once at run time, since older Windows releases do not export it and
// a direct import would keep the program from loading there. A missing function or a zero result
// counts as 96 dpi, so 144 dpi gives 1.5 and a failure gives 1.0.
double MenuScale() {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static GetDpiForWindowFn fn = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = fn ? fn(BarWindow) : 96;
  return (dpi ? dpi : 96) / 96.0;
}

// Rounds to the nearest pixel for values of zero and above: 11 * 1.25 = 13.75 becomes 14. The cast
// truncates towards zero, so negate the result, as HeaderFont does, and not the argument.
int D(double v) { return static_cast<int>(v + 0.5); }

// The negative height asks for the character height without internal leading. The caller owns the
// font and must delete it.
HFONT HeaderFont(double d) {
  return CreateFontW(-D(11 * d), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
}

// Windows asks for the size before the menu appears, so the text is measured on the bar's own DC.
// The width adds up the offsets DrawHeader uses plus a right margin: at scale 1 that is 16 + 7 + 6
// + 10 = 39 px and the text, at a height of 16 + 2 * 3 = 22. Change the two methods together, or
// the name gets clipped.
void MeasureHeader(MEASUREITEMSTRUCT* item) {
  double d = MenuScale();
  HDC dc = GetDC(BarWindow);
  HFONT font = HeaderFont(d);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE text = {};
  GetTextExtentPoint32W(dc, kMakerName, static_cast<int>(wcslen(kMakerName)), &text);
  // The font has to leave the DC before DeleteObject, which fails on an object that is still
  // selected.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(BarWindow, dc);
  item->itemWidth = static_cast<UINT>(D(16 * d) + D(7 * d) + D(6 * d) + text.cx + D(10 * d));
  item->itemHeight = static_cast<UINT>(D(16 * d) + 2 * D(3 * d));
}

// Lays out logo and name from the left edge and centres both vertically. In a row 22 px high at
// scale 1 the logo starts 3 px down and the text 29 px in.
void DrawHeader(const DRAWITEMSTRUCT* item) {
  double d = MenuScale();
  const RECT& r = item->rcItem;
  int logo = D(16 * d);
  int x = r.left + D(7 * d);
  PaintDrawerLogo(item->hDC, x, r.top + (r.bottom - r.top - logo) / 2, logo);
  HFONT font = HeaderFont(d);
  HGDIOBJ old = SelectObject(item->hDC, font);
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, 0x1C1916);
  RECT text = {x + logo + D(6 * d), r.top, r.right, r.bottom};
  DrawTextW(item->hDC, kMakerName, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(item->hDC, old);
  DeleteObject(font);
}

void AddItem(HMENU menu, UINT id, const wchar_t* text, bool checked = false) {
  AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0), id, text);
}

HMENU BuildMenu() {
  HMENU menu = CreatePopupMenu();
  // With MF_OWNERDRAW the last argument is item data and not a label. The handlers here do not
  // read it back; they use kMakerName directly.
  AppendMenuW(menu, MF_OWNERDRAW | MF_DISABLED, kHeaderItem, reinterpret_cast<LPCWSTR>(kMakerName));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AddItem(menu, CmdMinimizeAll, Localize(L"全部最小化"));
  AddItem(menu, CmdMaximizeAll, Localize(L"全部最大化"));
  AddItem(menu, CmdCloseAll, Localize(L"全部关闭"));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AddItem(menu, CmdAutoHide, Localize(L"自动隐藏"), Bar.autoHide != 0);
  // The label names the edge the bar would move to, so a bar with a nonzero barPos, at the bottom,
  // offers the top.
  AddItem(menu, CmdOtherEdge, Localize(Bar.barPos != 0 ? L"置顶（移到屏幕顶部）" : L"置底（移到屏幕底部）"));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AddItem(menu, CmdRefresh, Localize(L"刷新列表"));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AddItem(menu, IDM_HUB_SETTINGS, Localize(L"设置…"));
  AddItem(menu, IDM_TOGGLE_AUTOSTART, Localize(L"开机自启"), IsToolAutoStartRegistered());
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AddItem(menu, IDM_CHECK_UPDATES, Localize(L"检查更新"));
  std::wstring version = GetReadyUpdateVersion();
  if (!version.empty()) {
    // The cut keeps the formatted label within its 160 characters: 63 for the version leave 96 for
    // the translated words and one for the terminator.
    if (version.size() > 63) version.resize(63);
    wchar_t text[160];
    swprintf(text, 160, Localize(L"安装更新 %ls"), version.c_str());
    AddItem(menu, IDM_INSTALL_UPDATE, text);
  }
  AddItem(menu, IDM_EXPORT_DIAGNOSTICS, Localize(L"导出诊断包"));
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AddItem(menu, IDM_HUB_ABOUT, Localize(L"关于 Lumvex"));
  AddItem(menu, CmdExit, Localize(L"退出"));
  return menu;
}

// The bar may take the foreground for a dialog or menu of its own; the style comes back afterwards.
LONG_PTR AllowActivation() {
  LONG_PTR ex = GetWindowLongPtrW(BarWindow, GWL_EXSTYLE);
  // With WS_EX_NOACTIVATE set, a click does not bring the bar to the foreground. The previous
  // style is returned to the caller, who must hand it to RestoreStyle.
  SetWindowLongPtrW(BarWindow, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_NOACTIVATE));
  // A popup menu whose owner is not in the foreground stays open when the user clicks elsewhere.
  SetForegroundWindow(BarWindow);
  return ex;
}

// Writes back the whole saved value, so an extended style changed between the two calls is lost.
void RestoreStyle(LONG_PTR ex) { SetWindowLongPtrW(BarWindow, GWL_EXSTYLE, ex); }

}  // namespace

// Returns TRUE just for the header row, which tells Windows that the message was handled; the rest
// goes to the default procedure.
LRESULT OnBarMenuItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (item && item->CtlType == ODT_MENU && item->itemID == kHeaderItem) {
      MeasureHeader(item);
      return TRUE;
    }
  } else if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item && item->CtlType == ODT_MENU && item->itemID == kHeaderItem) {
      DrawHeader(item);
      return TRUE;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void ShowBarMenu(POINT screen) {
  HidePreview("");
  HMENU menu = BuildMenu();
  // Set before TrackPopupMenu, which runs its own message loop: the bar's timers and messages keep
  // arriving while the menu is open.
  BarUi.menuOpen = true;
  LONG_PTR ex = AllowActivation();
  // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND, and 0 when
  // the menu is dismissed.
  UINT id = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, BarWindow, nullptr));
  RestoreStyle(ex);
  // An empty message after the menu forces a switch back to the bar's message queue; without it
  // the next menu can close as soon as it opens.
  PostMessageW(BarWindow, WM_NULL, 0, 0);
  BarUi.menuOpen = false;
  DestroyMenu(menu);
  // Runs last, once the style is back and the menu is gone, because a command may destroy the bar
  // window or open a dialog of its own.
  if (id) RunBarCommand(id);
}

void RunBarCommand(UINT id) {
  if (HandleHubCommand(id)) return;
  switch (id) {
    case CmdOtherEdge:
      Bar.barPos = Bar.barPos ? 0 : 1;
      RegWriteDword(L"BarPos", static_cast<DWORD>(Bar.barPos));
      PositionBar();
      InvalidateRect(BarWindow, nullptr, FALSE);
      BarLog("bar pos -> %d", Bar.barPos);
      break;
    case CmdAutoHide:
      Bar.autoHide = Bar.autoHide ? 0 : 1;
      RegWriteDword(L"BarAutoHide", static_cast<DWORD>(Bar.autoHide));
      // The bar may be hidden at the moment auto-hide goes off, so it is brought out at once.
      if (!Bar.autoHide) ShowBar(true);
      BarLog("autohide -> %d", Bar.autoHide);
      break;
    case CmdMinimizeAll:
    case CmdMaximizeAll:
      MinimizeOrMaximizeAll(id == CmdMinimizeAll);
      break;
    case CmdCloseAll:
      CloseAllWindows();
      break;
    case CmdExit:
      DestroyWindow(BarWindow);
      break;
    // CmdRefresh has no case of its own and lands here, as does an id that neither the hub nor
    // this switch knows.
    default:
      RefreshWindowList(true);
      InvalidateRect(BarWindow, nullptr, FALSE);
      break;
  }
}

void ChooseBarColor() {
  CHOOSECOLORW cc = {};
  cc.lStructSize = sizeof(cc);
  cc.hwndOwner = BarWindow;
  cc.lpCustColors = Bar.customColors;
  // A stored colour of 0 stands for none chosen, and the dialog then starts from the colour in
  // use.
  cc.rgbResult = Bar.storedBarColor ? Bar.storedBarColor : Bar.barColor;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  HidePreview("");
  BarUi.menuOpen = true;  // the dialog pauses auto-hide as the menu does
  LONG_PTR ex = AllowActivation();
  BOOL ok = ChooseColorW(&cc);
  RestoreStyle(ex);
  BarUi.menuOpen = false;
  // Cancelling leaves the colour, the theme and the registry as they were.
  if (!ok) return;
  COLORREF color = cc.rgbResult & 0xFFFFFF;
  Bar.storedBarColor = Bar.barColor = color;
  UpdateThemeColors();
  RegWriteDword(L"BarColor", color);
  GdiFlush();
  InvalidateRect(BarWindow, nullptr, TRUE);
  BarLog("bar color -> %06lX", static_cast<unsigned long>(color));
}

// Goes from the active row to its representative window, on to the process behind it and that
// process's image path, then starts the program in its own folder. Each step that finds nothing
// ends the call quietly. For C:\Tools\app.exe the folder is C:\Tools.
void StartNewWindowOfActive() {
  if (BarUi.activeRow < 0 || BarUi.activeRow >= static_cast<int>(Rows.size())) return;
  int rep = Rows[BarUi.activeRow].rep;
  if (rep < 0 || rep >= static_cast<int>(WindowList.size())) return;
  HWND window = ToHwnd(WindowList[rep].hwnd);
  if (!IsWindow(window)) return;
  std::wstring path = Query.processImagePath(Query.windowProcessId(window));
  if (path.empty()) return;
  size_t slash = path.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
  StartProgramFile(path, folder);
  BarLog("new window of active: %s", ToUtf8Ring(path.c_str()));
}
