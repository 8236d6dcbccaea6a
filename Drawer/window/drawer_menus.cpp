/*
 * Routes a right click to the peek, a row, the search toggle, the history or the main menu, and
 * carries out the command chosen there. The history and main menus are built as entry lists,
 * tracked, and destroyed before the returned id is acted on, so the handlers work from the id and
 * the shared drawer state alone. The header item is measured first and drawn later, with the same
 * font and offsets in both steps.
 */
#include "Drawer/window/drawer_menus.h"

#include <string>
#include <vector>

#include "common/hub_commands.h"
#include "common/ui_strings.h"
#include "common/updater.h"
#include "Drawer/core/autostart.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/history.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/reveal.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/search/content_search.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_window.h"

namespace {

// The copy and reveal commands act on all targets, while the two folder commands need a single
// path and take the anchor. Ids other than these four need no action here.
void ContextMenuFor(HWND window, const std::vector<std::wstring>& targets, const std::wstring& anchor) {
  UINT id = ShowShellContextMenu(window, targets, anchor);
  switch (id) {
    case ID_CTX_COPY_PATH: CopyPathsToClipboard(window, targets); break;
    case ID_CTX_BROWSE_IN_EXPLORER: OpenOrRevealSelection(window, targets); break;
    case ID_CTX_SET_DRAWER_FOLDER: SetAsDrawerFolder(anchor); break;
    case ID_CTX_BROWSE_PARENT: OpenParentAndSelect(anchor); break;
    default: break;
  }
}

}  // namespace

// CurrentTab is corrected before the rescan, the save and the repositioning, which come after the
// list has shrunk. With drawer 2 open, deleting drawer 0 makes CurrentTab 1, which is still the
// same drawer; an index out of range changes nothing.
void DeleteTab(int t) {
  if (t < 0 || t >= static_cast<int>(DrawerTabs.size())) return;
  DrawerTabs.erase(DrawerTabs.begin() + t);
  if (t == CurrentTab) {
    LeaveDrawerViews();
    CurrentTab = -1;
    PanelAnimation.DrawerTarget = 0;
  } else if (t < CurrentTab) {
    --CurrentTab;
  }
  RescanDrawer();
  SaveDrawersIni();
  RepositionPanel();
  AnimateTick();
}

namespace {

// n·s of the header: n × s + 0.5 truncated.
int HeaderPx(double n, double s) { return static_cast<int>(n * s + 0.5); }

// The negative height asks GDI for a character height rather than a cell height: at 150 % it is
// -17, from 11 × 1.5 + 0.5. The caller deletes the font.
HFONT HeaderFont(double s) {
  return CreateFontW(-HeaderPx(11, s), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

}  // namespace

void OnRButtonUp(HWND window, int x, int y) {
  // An open peek gets the click first. A result of -2 lets the click through to the panel below;
  // any other result on a peek of kind 1 ends here, with a menu only when the row has a path. On
  // other kinds the peek is reset and the click goes on to the panel.
  if (PeekKind() != 0) {
    int r = HitTestPeekRow(x, y);
    if (r != -2 && PeekKind() == 1) {
      std::wstring e = r >= 0 ? PeekEntryPath(r) : L"";
      UpdatePeekHover(x, y);
      RenderPanel();
      if (!e.empty()) ContextMenuFor(window, {e}, e);
      return;
    }
    if (r != -2) ResetPeek();
  }
  int row = -1;
  RowPartAtPoint(x, y, &row);
  if (!BrowsePath.empty() && row >= 0 && row < static_cast<int>(DisplayRows.size())) {
    std::wstring p = VisibleEntryPath(row);
    // A row outside the selection is selected first, and so is one RowSelected has no entry for
    // yet. A row already selected leaves the selection as it is, so the menu acts on all of it.
    if (row >= static_cast<int>(RowSelected.size()) || !RowSelected[static_cast<size_t>(row)]) {
      UpdateRowSelection(row, false, false);
    }
    RenderPanel();
    ContextMenuFor(window, CollectTargetPaths(), p);
    return;
  }
  // The toggle swallows the right click in every mode, but only content mode (2) reindexes.
  if (IsPointOnContentSearchToggle(x, y)) {
    if (SearchMode == 2) {
      ReindexContentScope();
      ResetRowSelectionToTop();
      RenderPanel();
    }
    return;
  }
  if (SearchMode == 0 && IsPointInSubHeader(x, y)) {
    ShowHistoryMenu(window);
    return;
  }
  // In an open drawer that is not browsing, the menu gets just the clicked row, without a
  // selection.
  if (BrowsePath.empty() && CurrentTab >= 0 && row >= 0 && row < static_cast<int>(ViewIndex.size())) {
    std::wstring path = VisibleEntryPath(row);
    ContextMenuFor(window, {path}, path);
    return;
  }
  ShowMainMenu(window, TabIndexAtPoint(x, y));
}

void ShowHistoryMenu(HWND window) {
  HMENU menu = CreateMenuFromEntries(BuildHistoryMenu(Localize, FolderHistory));
  UINT id = TrackMenu(window, menu);
  DestroyMenu(menu);
  // The same limit as the menu's length. An id outside the listed entries, as when nothing was
  // chosen, leaves the history and the view alone.
  size_t count = std::min(FolderHistory.size(), static_cast<size_t>(kHistoryMenuMax));
  if (id < kCmdHistoryFirst || id >= kCmdHistoryFirst + count) return;
  // A copy, so the path stays valid if the calls below change FolderHistory.
  std::wstring path = FolderHistory[id - kCmdHistoryFirst];
  if (!path.empty()) {
    PushBrowseHistory(path);
    if (WideCompareNoCase(LastFolder, path) != 0) LastFolder = path;
    SaveDrawersIni();
  }
  BrowseBackStack.clear();
  BrowseTo(path, false);
}

void ShowMainMenu(HWND window, int t) {
  MainMenuInputs in;
  in.localize = Localize;
  in.categoryNames = CategoryNames;
  for (const DrawerTab& tab : DrawerTabs) in.tabCategories.push_back(tab.category);
  in.clickedTab = t;
  in.drawerRootSet = !DrawerRoot.empty();
  if (in.drawerRootSet) in.drawerRootName = LocationDisplayName(DrawerRoot);
  in.autostart = IsAutostartEnabled();
  std::wstring version = GetReadyUpdateVersion();
  // A version text of 64 characters or more is left out, and the menu is built as if none were
  // ready.
  if (version.size() < 64) in.readyVersion = version;
  HMENU menu = CreateMenuFromEntries(BuildMainMenu(in));
  UINT id = TrackMenu(window, menu);
  DestroyMenu(menu);
  // Hub commands are tried before the drawer's own; 0 means nothing was chosen.
  if (id == 0 || HandleHubCommand(id)) return;
  if (id >= kCmdNewTabFirst && id < kCmdNewTabFirst + kCategoryCount) {
    // The offset from kCmdNewTabFirst is the category index.
    EnsureCategoryDrawer(static_cast<int>(id - kCmdNewTabFirst));
  } else if (id == kCmdDrawerFolder) {
    std::wstring folder = PickDrawerFolder(window);
    if (!folder.empty()) SetDrawerRoot(folder);
  } else if (id == kCmdRestoreFolder) {
    SetDrawerRoot(L"");
  } else if (id == kCmdAutostart) {
    SetAutostart(!IsAutostartEnabled());
  } else if (id == kCmdExit) {
    DestroyWindow(window);
  } else if (id == kCmdDeleteTab && t >= 0 && t < static_cast<int>(DrawerTabs.size()) &&
             DrawerTabs[static_cast<size_t>(t)].category != kCategoryInbox) {
    // The index is checked again after the menu closes, and the inbox drawer cannot be deleted
    // this way.
    DeleteTab(t);
  }
}

// The width is logo, gaps and measured text: at 96 DPI 16 + 7 + 6 + 10 = 39 pixels plus the text,
// and the height is 16 + 2 × 3 = 22. OnDrawItem uses the same sizes, so a change to one must be
// made in both.
bool OnMeasureItem(HWND window, MEASUREITEMSTRUCT* item) {
  if (item->CtlType != ODT_MENU || item->itemID != kCmdHeader) return false;
  double s = WindowDpiOf(window) / 96.0;
  const wchar_t* text = reinterpret_cast<const wchar_t*>(item->itemData);
  if (!text) text = kMakerName;
  HDC dc = GetDC(window);
  HFONT font = HeaderFont(s);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  // The old font goes back first, because a font still selected into a DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(window, dc);
  item->itemWidth = static_cast<UINT>(HeaderPx(16, s) + HeaderPx(7, s) + HeaderPx(6, s) + size.cx + HeaderPx(10, s));
  item->itemHeight = static_cast<UINT>(HeaderPx(16, s) + 2 * HeaderPx(3, s));
  return true;
}

bool OnDrawItem(HWND window, const DRAWITEMSTRUCT* item) {
  if (item->CtlType != ODT_MENU || item->itemID != kCmdHeader) return false;
  double s = WindowDpiOf(window) / 96.0;
  const wchar_t* text = reinterpret_cast<const wchar_t*>(item->itemData);
  if (!text) text = kMakerName;
  int L = HeaderPx(16, s);
  int x0 = item->rcItem.left + HeaderPx(7, s);
  int y0 = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - L) / 2;
  PaintDrawerLogo(item->hDC, x0, y0, L);
  HFONT font = HeaderFont(s);
  HGDIOBJ old = SelectObject(item->hDC, font);
  TEXTMETRICW tm = {};
  GetTextMetricsW(item->hDC, &tm);
  SetBkMode(item->hDC, TRANSPARENT);
  SetTextColor(item->hDC, RGB(22, 25, 28));
  // Half the internal leading moves the text down, so the letters rather than their cell sit level
  // with the logo. A 15-pixel cell with 4 of leading beside a 16-pixel logo starts at y0 + 0 + 2.
  TextOutW(item->hDC, x0 + L + HeaderPx(6, s), y0 + (L - tm.tmHeight) / 2 + tm.tmInternalLeading / 2, text,
           lstrlenW(text));
  SelectObject(item->hDC, old);
  DeleteObject(font);
  return true;
}
