/*
 * Shows the shell's context menu for items of one folder, with the drawer's own commands as a
 * submenu on top, and carries out the choice. Both ShowShellContextMenu and RunShellMenuVerb
 * narrow the targets to the first folder, get the menu object from ShellMenuOf, have it filled
 * with ids 1 to 0x7FFF and run the command through RunShellCommand. Larger ids are the drawer's
 * own and go back to the caller. While the menu is open, ForwardShellMenuMessage passes its window
 * messages to the shell's handlers through two shared pointers.
 */
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/dib.h"
#include "common/long_path.h"
#include "common/ui_strings.h"
#include "Drawer/core/action_errors.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/shell_items.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/menus.h"

namespace {

// Set only while ShowShellContextMenu tracks its menu; each holds a reference of its own. With
// both null, no message is forwarded.
IContextMenu3* shownMenu3 = nullptr;
IContextMenu2* shownMenu2 = nullptr;

// Kept between menus and reused as long as the window's DPI equals logoDpi.
HBITMAP logoBitmap = nullptr;
int logoDpi = 0;

// The logo drawn four times larger and averaged down, so its edges are smooth.
HBITMAP MenuLogoBitmap(HWND owner) {
  int dpi = WindowDpiOf(owner);
  if (logoBitmap && logoDpi == dpi) return logoBitmap;
  // 16 px at 96 DPI, scaled and rounded to the nearest, but at least 12: 120 DPI gives (1920 + 48)
  // / 96 = 20.
  int d = std::max(12, (16 * dpi + 48) / 96);
  int big = 4 * d;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  void* bigBits = nullptr;
  void* smallBits = nullptr;
  HBITMAP large = CreateTopDownDib(screen, big, big, &bigBits);
  HBITMAP small = CreateTopDownDib(screen, d, d, &smallBits);
  ReleaseDC(nullptr, screen);
  if (!dc || !large || !small) {
    if (large) DeleteObject(large);
    if (small) DeleteObject(small);
    if (dc) DeleteDC(dc);
    // On failure the menu gets the previous bitmap, which may be of another size, or null and so
    // no logo.
    return logoBitmap;
  }
  HGDIOBJ old = SelectObject(dc, large);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  PaintDrawerLogo(dc, 0, 0, big);
  SelectObject(dc, oldPen);
  SelectObject(dc, old);
  DeleteDC(dc);
  // GDI may batch its drawing; the flush makes sure the pixels are in memory before they are read
  // directly.
  GdiFlush();
  auto* src = static_cast<uint32_t*>(bigBits);
  // Any pixel with colour becomes opaque, while pure black keeps its alpha value and so counts as
  // background.
  for (int i = 0; i < big * big; ++i) {
    if (src[i] & 0xFFFFFF) src[i] |= 0xFF000000;
  }
  auto* dst = static_cast<uint32_t*>(smallBits);
  for (int y = 0; y < d; ++y) {
    for (int x = 0; x < d; ++x) {
      // Averages each 4x4 block over all four channels, alpha included. With 8 opaque white pixels
      // and 8 zero ones every channel becomes 2040 / 16 = 127, so the colour comes out already
      // multiplied by alpha, as a menu bitmap needs it.
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 4; ++dx) {
          uint32_t p = src[(4 * y + dy) * big + 4 * x + dx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      }
      uint32_t out = 0;
      for (int c = 0; c < 4; ++c) out |= (sum[c] / 16) << (8 * c);
      dst[y * d + x] = out;
    }
  }
  DeleteObject(large);
  logoBitmap = small;  // the old one is kept: a menu may still show it
  logoDpi = dpi;
  return logoBitmap;
}

HMENU OwnCommandsSubmenu(const std::vector<MenuEntry>& own) {
  HMENU sub = CreatePopupMenu();
  for (const MenuEntry& e : own) {
    if (e.flags & kMenuSeparator) {
      AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(sub, MF_STRING, e.id, e.text.c_str());
    }
  }
  return sub;
}

}  // namespace

// True means the shell's handler took the message and *result is the window procedure's answer; on
// false *result is untouched.
bool ForwardShellMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!shownMenu3 && !shownMenu2) return false;
  if (message != WM_INITMENUPOPUP && message != WM_DRAWITEM && message != WM_MEASUREITEM &&
      message != WM_MENUCHAR && message != WM_COMPAREITEM) {
    return false;
  }
  // The newer interface goes first because only it can return a result, which WM_MENUCHAR needs;
  // the older one serves as fallback, with 0.
  if (shownMenu3) {
    LRESULT r = 0;
    if (SUCCEEDED(shownMenu3->HandleMenuMsg2(message, wParam, lParam, &r))) {
      *result = r;
      return true;
    }
  }
  if (shownMenu2 && SUCCEEDED(shownMenu2->HandleMenuMsg(message, wParam, lParam))) {
    *result = 0;
    return true;
  }
  return false;
}

namespace {

// The verbs the drawer carries out itself, by the exact names: open through its own open, delete to the
// recycle bin.
bool IsOwnVerb(const wchar_t* verb) {
  return WideCompareNoCase(verb, L"open") == 0 || WideCompareNoCase(verb, L"delete") == 0;
}

// The shell's verbs that keep an item's exact name (its list, as the clipboard takes it); the others
// turn it into a path the shell reads again without its final dot or blank.
bool KeepsExactName(const wchar_t* verb) {
  return IsOwnVerb(verb) || WideCompareNoCase(verb, L"cut") == 0 || WideCompareNoCase(verb, L"copy") == 0;
}

void LogMenuFailure(DWORD error, const std::wstring& path) {
  AppendLogLine(L"menu failed err=" + std::to_wstring(error) + L" path=" + path);
}

// The shell's menu of the items of one folder, or null (the refusal logged).
IContextMenu* ShellMenuOf(HWND window, const std::vector<std::wstring>& targets) {
  std::vector<PIDLIST_ABSOLUTE> pidls;
  std::wstring refused;
  if (DWORD error = ShellItemsOf(targets, &pidls, &refused)) {
    LogMenuFailure(error, refused);
    return nullptr;
  }
  if (pidls.empty()) return nullptr;
  IShellFolder* folder = nullptr;
  IContextMenu* context = nullptr;
  // Works on a copy because ILRemoveLastID shortens the list in place, and pidls[0] is still
  // needed whole for its child id.
  PIDLIST_ABSOLUTE parent = ILClone(pidls[0]);
  if (parent) {
    ILRemoveLastID(parent);
    SHBindToObject(nullptr, parent, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder));
    ILFree(parent);
  }
  if (folder) {
    std::vector<PCUITEMID_CHILD> children;
    // ILFindLastID returns a pointer into the full list, so the lists must live until
    // GetUIObjectOf has returned. The children are taken relative to the first item's parent,
    // hence the need for targets of a single folder.
    for (PIDLIST_ABSOLUTE p : pidls) children.push_back(ILFindLastID(p));
    if (FAILED(folder->GetUIObjectOf(window, static_cast<UINT>(children.size()), children.data(), IID_IContextMenu,
                                     nullptr, reinterpret_cast<void**>(&context)))) {
      context = nullptr;
    }
    folder->Release();
  }
  FreeShellItems(&pidls);
  return context;
}

// Menu ids start at 1 and the shell's command offsets at 0, hence cmd - 1. A command whose handler
// names no verb gives an empty string.
std::wstring VerbOf(IContextMenu* context, UINT cmd) {
  wchar_t verb[64] = {};
  if (cmd < 1 || FAILED(context->GetCommandString(cmd - 1, GCS_VERBW, nullptr, reinterpret_cast<char*>(verb), 64))) {
    verb[0] = 0;
  }
  verb[63] = 0;
  return verb;
}

// Carries out the shell menu's command `cmd` (1-based) on the targets.
void RunShellCommand(HWND window, IContextMenu* context, UINT cmd, const std::vector<std::wstring>& targets) {
  std::wstring verb = VerbOf(context, cmd);
  // One target with such a name refuses the command for all of them, before anything has run. A
  // command without a verb is treated like those that don't keep the name.
  if (!KeepsExactName(verb.c_str())) {
    for (const std::wstring& t : targets) {
      if (HasPartEndingInDotOrBlank(t.c_str())) {
        LogMenuFailure(kErrorNameNotExact, t);
        return;
      }
    }
  }
  if (WideCompareNoCase(verb, L"delete") == 0) {
    DeleteToRecycleBin(window, targets);
  } else if (WideCompareNoCase(verb, L"open") == 0) {
    for (const std::wstring& t : targets) OpenItem(t);
  } else {
    CMINVOKECOMMANDINFOEX info = {};
    // With CMIC_MASK_UNICODE the wide fields are read; both verb fields carry the numeric offset
    // instead of a string, so id 5 is passed as 4.
    info.cbSize = sizeof(info);
    info.fMask = CMIC_MASK_UNICODE;
    info.hwnd = window;
    info.lpVerb = MAKEINTRESOURCEA(cmd - 1);
    info.lpVerbW = MAKEINTRESOURCEW(cmd - 1);
    info.nShow = SW_SHOWNORMAL;
    HRESULT hr = context->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info));
    if (FAILED(hr)) {
      wchar_t line[160];
      wsprintfW(line, L"invoke fail hr=0x%08lX id=%d verb=%s", static_cast<unsigned long>(hr), static_cast<int>(cmd),
                verb.c_str());
      AppendLogLine(line);
    }
  }
  // Set after a failed invoke too; only a refused name returns before it.
  SetTimer(window, TIMER_REFRESH, 420, nullptr);
}

}  // namespace

// Returns the id of a chosen drawer command for the caller to carry out. 0 means that nothing was
// chosen, that no menu could be built, or that a shell command was chosen and has been dealt with
// here.
UINT ShowShellContextMenu(HWND window, const std::vector<std::wstring>& allTargets, const std::wstring& anchor) {
  bool anchorIsDirectory = false;
  DWORD attributes = anchor.empty() ? INVALID_FILE_ATTRIBUTES : PathAttributes(anchor);
  if (attributes != INVALID_FILE_ATTRIBUTES) anchorIsDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::vector<MenuEntry> own;
  if (!anchor.empty()) {
    own = BuildOwnContextCommands(Localize, anchor, anchorIsDirectory, SearchMode != 0,
                                  SearchMode != 0 && !ContainingFolderTarget(anchor).empty());
  }
  // The menu is bound to one folder: items of other folders would be taken as its children.
  std::vector<std::wstring> targets = TargetsInFirstFolder(allTargets);
  if (targets.empty()) return 0;
  IContextMenu* context = ShellMenuOf(window, targets);
  if (!context) return 0;
  UINT result = 0;
  HMENU menu = CreatePopupMenu();
  // Ids start at 1 so that 0 can stand for no choice; the upper limit separates the shell's ids
  // from the drawer's.
  HRESULT hr = context->QueryContextMenu(menu, 0, 1, 0x7FFF, CMF_EXPLORE);
  if (FAILED(hr)) {
    wchar_t line[80];
    wsprintfW(line, L"ctxmenu fail hr=0x%08lX paths=%u", static_cast<unsigned long>(hr),
              static_cast<unsigned>(allTargets.size()));
    AppendLogLine(line);
  } else {
    if (!own.empty()) {
      MENUITEMINFOW mi = {};
      mi.cbSize = sizeof(mi);
      mi.fMask = MIIM_STATE | MIIM_SUBMENU | MIIM_STRING | MIIM_BITMAP | MIIM_FTYPE;
      mi.fType = MFT_STRING;
      // Once inserted, the submenu belongs to the menu and is destroyed with it.
      mi.hSubMenu = OwnCommandsSubmenu(own);
      mi.dwTypeData = const_cast<wchar_t*>(kMakerName);
      mi.hbmpItem = MenuLogoBitmap(window);
      if (InsertMenuItemW(menu, 0, TRUE, &mi)) SetMenuDefaultItem(menu, 0, TRUE);
      InsertMenuW(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
      // The logo goes where a check mark would: with a bitmap column of its own, Wine shifts every
      // item's text by the bitmap's width without widening the menu, and cuts the longest texts.
      MENUINFO info = {};
      info.cbSize = sizeof(info);
      info.fMask = MIM_STYLE;
      // The present style is read first, so that adding the flag keeps the other style bits.
      if (GetMenuInfo(menu, &info)) {
        info.fMask = MIM_STYLE;
        info.dwStyle |= MNS_CHECKORBMP;
        SetMenuInfo(menu, &info);
      }
    }
    // Must be set before TrackMenu, as the messages to forward arrive while it runs. An interface
    // the object lacks leaves its pointer null.
    context->QueryInterface(IID_IContextMenu3, reinterpret_cast<void**>(&shownMenu3));
    context->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&shownMenu2));
    UINT cmd = TrackMenu(window, menu);
    // Dropped before the command runs, so messages arriving during it are no longer forwarded to
    // this menu.
    if (shownMenu3) shownMenu3->Release();
    if (shownMenu2) shownMenu2->Release();
    shownMenu3 = nullptr;
    shownMenu2 = nullptr;
    if (cmd > 0x7FFF) {
      result = cmd;
    } else if (cmd >= 1) {
      RunShellCommand(window, context, cmd, targets);
    }
  }
  DestroyMenu(menu);
  context->Release();
  return result;
}

// Fills a menu that is never shown, because the ids and their verbs exist only after
// QueryContextMenu. The first item with the verb is run; true means it was found and handed on,
// not that it succeeded.
bool RunShellMenuVerb(HWND window, const std::vector<std::wstring>& allTargets, const wchar_t* verb) {
  std::vector<std::wstring> targets = TargetsInFirstFolder(allTargets);
  if (targets.empty()) return false;
  IContextMenu* context = ShellMenuOf(window, targets);
  if (!context) return false;
  HMENU menu = CreatePopupMenu();
  bool ran = false;
  if (SUCCEEDED(context->QueryContextMenu(menu, 0, 1, 0x7FFF, CMF_EXPLORE))) {
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n && i < 256 && !ran; ++i) {
      UINT id = GetMenuItemID(menu, i);
      // GetMenuItemID gives -1 for an item that opens a submenu, which fails the range test, so
      // only top-level commands are matched.
      if (id >= 1 && id <= 0x7FFF && WideCompareNoCase(VerbOf(context, id), verb) == 0) {
        RunShellCommand(window, context, id, targets);
        ran = true;
      }
    }
  }
  DestroyMenu(menu);
  context->Release();
  return ran;
}
