/*
 * Turns menu entries into Win32 popup menus, tracks them and then resets the drawer's hover and
 * selection state. ShowAddTabMenu shows the whole path: build the entries, create the menu, track
 * it, destroy it, and only then act on the returned id. Tracking blocks in the menu's own message
 * loop, so MenuOpen tells handlers running meanwhile that a menu is up. The clipboard copy and the
 * foreground helper stand apart from that path.
 */
#include <cstring>

#include "common/ui_strings.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/tooltip.h"
#include "common/long_path.h"

int WindowDpiOf(HWND window) {
  using DpiFn = UINT(WINAPI*)(HWND);
  // Looked up by name because older Windows lacks the function and a direct import would keep the
  // program from loading. The static keeps the result, even a null one, for later calls.
  static DpiFn fn = reinterpret_cast<DpiFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = fn && window ? fn(window) : 0;
  return dpi ? static_cast<int>(dpi) : 96;
}

UINT TrackMenu(HWND window, HMENU menu) {
  HideTooltip();
  POINT pt = {};
  GetCursorPos(&pt);
  // The owner has to be the foreground window, or the menu would not close when the user clicks
  // elsewhere.
  if (GetForegroundWindow() != window) {
    SetForegroundWindow(window);
    if (GetForegroundWindow() != window) {
      using SwitchFn = void(WINAPI*)(HWND, BOOL);
      auto fn = reinterpret_cast<SwitchFn>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SwitchToThisWindow")));
      if (fn) {
        fn(window, FALSE);
        AppendLogLine(L"menu owner forced foreground");
      }
    }
  }
  MenuOpen = true;
  DWORD begin = GetTickCount();
  // TPM_RETURNCMD makes the call return the chosen id instead of posting WM_COMMAND. Cancel and
  // failure both give 0, so the error is read at once for the log.
  UINT cmd = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, window, nullptr));
  DWORD error = GetLastError();
  DWORD elapsed = GetTickCount() - begin;
  POINT after = {};
  GetCursorPos(&after);
  wchar_t line[200];
  wsprintfW(line, L"menu ret cmd=%d after %lums err=%lu cur=(%d,%d) fg=%d active=%d cap=0x%p", static_cast<int>(cmd),
            elapsed, error, after.x, after.y, GetForegroundWindow() == window ? 1 : 0,
            GetActiveWindow() == window ? 1 : 0, static_cast<void*>(GetCapture()));
  AppendLogLine(line);

  MenuOpen = false;
  // The row selection is gone after this, so a caller that needs the selected rows must collect
  // them before calling TrackMenu.
  RowSelected.assign(DisplayRows.size(), 0);
  SelectionAnchor = -1;
  CurrentRow = -1;
  PointerState.LeaveGuard = true;
  PointerState.leaveGuardX = after.x;
  PointerState.leaveGuardY = after.y;
  // The empty message forces a task switch to the owner; without it the next menu may vanish as
  // soon as it opens.
  PostMessageW(window, WM_NULL, 0, 0);

  RECT r = {};
  if (MainWindow && GetWindowRect(MainWindow, &r) && PtInRect(&r, after)) {
    TrackHoverForPeek();
    // Windows drops a leave request once it has delivered the notice, so tracking is requested
    // again while the pointer is over the window.
    TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, window, 0};
    TrackMouseEvent(&tme);
    PointerState.LeaveTrackingArmed = true;
  } else {
    HoverState.hoveredRow = -1;
    HoverState.hoveredTab = -1;
    ClearPeekHover();
    PointerState.LeaveTrackingArmed = false;
  }
  // Brings back the selection of the row an open peek belongs to, which was cleared above.
  if (PeekKind() != 0 && PeekAnchorRow() >= 0) SelectOnlyRow(PeekAnchorRow());
  RenderPanel();
  return cmd;
}

HMENU CreateMenuFromEntries(const std::vector<MenuEntry>& entries) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = nullptr;
  for (const MenuEntry& e : entries) {
    // Level 1 entries go into the latest submenu; one that comes before any submenu falls back to
    // the main menu.
    HMENU into = e.level == 1 && sub ? sub : menu;
    if (e.flags & kMenuSeparator) {
      AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
    } else if (e.flags & kMenuOwnerDraw) {
      MENUITEMINFOW mi = {};
      mi.cbSize = sizeof(mi);
      mi.fMask = MIIM_STATE | MIIM_ID | MIIM_FTYPE | MIIM_DATA;
      mi.fType = MFT_OWNERDRAW;
      mi.fState = MFS_DISABLED | MFS_GRAYED;
      mi.wID = e.id;
      // The item keeps only this pointer, which stays valid because kMakerName is a static array.
      mi.dwItemData = reinterpret_cast<ULONG_PTR>(kMakerName);
      InsertMenuItemW(into, static_cast<UINT>(GetMenuItemCount(into)), TRUE, &mi);
    } else if (e.flags & kMenuSubmenu) {
      sub = CreatePopupMenu();
      // Once attached, the submenu belongs to its parent, so DestroyMenu on the returned handle
      // frees both.
      AppendMenuW(into, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), e.text.c_str());
    } else {
      UINT flags = MF_STRING;
      if (e.flags & kMenuGrayed) flags |= MF_GRAYED;
      if (e.flags & kMenuChecked) flags |= MF_CHECKED;
      AppendMenuW(into, flags, e.id, e.text.c_str());
    }
  }
  return menu;
}

void ShowAddTabMenu(HWND window) {
  std::vector<int32_t> categories;
  for (const DrawerTab& tab : DrawerTabs) categories.push_back(tab.category);
  HMENU menu = CreateMenuFromEntries(BuildAddTabMenu(CategoryNames, categories, Localize));
  UINT id = TrackMenu(window, menu);
  DestroyMenu(menu);
  // Rejects the 0 of a cancelled menu before the unsigned subtraction could wrap.
  if (id >= kCmdNewTabFirst && id < kCmdNewTabFirst + kCategoryCount) {
    EnsureCategoryDrawer(static_cast<int>(id - kCmdNewTabFirst));
  }
}

void CopyPathsToClipboard(HWND window, const std::vector<std::wstring>& paths) {
  if (paths.empty()) return;
  std::wstring text;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i) text += L"\r\n";
    text += paths[i];
  }
  // CF_UNICODETEXT needs the terminating null: three characters take 8 bytes.
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!memory) return;
  void* data = GlobalLock(memory);
  if (!data) {
    GlobalFree(memory);
    return;
  }
  std::memcpy(data, text.c_str(), bytes);
  GlobalUnlock(memory);
  if (!OpenClipboard(window)) {
    GlobalFree(memory);
    return;
  }
  EmptyClipboard();
  // After success the system owns the memory, so it is freed here only when the call fails.
  if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  CloseClipboard();
}

void ForceForeground(HWND window) {
  LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  // WS_EX_NOACTIVATE is lifted just for the activation, and the saved style is put back at the
  // end.
  SetWindowLongPtrW(window, GWL_EXSTYLE, style & ~static_cast<LONG_PTR>(WS_EX_NOACTIVATE));
  // A synthetic Alt press and release counts as recent input, which Windows wants before it lets a
  // process take the foreground.
  keybd_event(VK_MENU, 0, 0, 0);
  keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
  SetForegroundWindow(window);
  SetFocus(window);
  SetWindowLongPtrW(window, GWL_EXSTYLE, style);
}
