/*
 * Routes keys, characters and focus loss to the tab name being edited or to the search query.
 * Rename mode is tested first and takes every key and character. Query edits run on copies of the
 * text, caret and anchor, and the new text goes to EditQuery only when the field reports a change.
 * Virtual keys and characters share EditFieldHandleKey, told apart by its last argument.
 */
#include "Drawer/window/key_input.h"

#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/history.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/search/search_modes.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/text_edit.h"
#include "Drawer/window/text_fields.h"

namespace {

void RememberQuery() {
  if (QueryText.empty()) return;
  PushQueryHistory(QueryText);
  SaveDrawersIni();
}

// The field is cleared before ReleaseCapture, because that call sends WM_CAPTURECHANGED to the
// window before it returns.
void EndTextDrag(HWND window) {
  PointerState.TextDragField = 0;
  if (GetCapture() == window) ReleaseCapture();
  PointerState.LeaveTrackingArmed = false;
}

}  // namespace

bool OnKeyDown(HWND window, WPARAM key) {
  if (RenameMode) {
    if (key == VK_ESCAPE) {
      RenameMode = false;
      RenameAnchor = -1;
    } else if (key == VK_RETURN) {
      CommitDrawerRename();
    } else {
      EditFieldHandleKey(RenameText, RenameCaret, RenameAnchor, static_cast<unsigned>(key), false);
    }
    RenderPanel();
    return true;
  }
  // Each Escape undoes one layer: the open history list, then the search, then browsing. With none
  // of them active the key is reported as not handled.
  if (key == VK_ESCAPE) {
    if (HistoryDropdownOpen) {
      HistoryDropdownOpen = false;
      RenderPanel();
    } else if (SearchMode != 0 || IsTextEntryActive()) {
      LeaveSearch();
    } else if (!BrowsePath.empty()) {
      ToggleBrowse();
    } else {
      return false;
    }
    return true;
  }
  if (!IsTextEntryActive()) return false;
  QueryRecalled = false;
  if (key == VK_RETURN) {
    ApplyPendingFilter();
    RememberQuery();
    SearchFocus = false;
    HistoryDropdownOpen = false;
    RenderPanel();
    return false;
  }
  std::wstring copy = QueryText;
  int caret = QueryCaret, anchor = QueryAnchor;
  int result = EditFieldHandleKey(copy, caret, anchor, static_cast<unsigned>(key), false);
  if (result != kEditNone) SearchFocus = true;
  QueryAnchor = anchor;
  if (result == kEditChanged) {
    EditQuery(copy, caret);
    // Set again so that the anchor from the key handling stands, whatever EditQuery left in it.
    QueryAnchor = anchor;
  } else if (result == kEditMoved) {
    QueryCaret = caret;
    RenderPanel();
  }
  return false;
}

void OnChar(HWND window, WPARAM character) {
  if (RenameMode) {
    EditFieldHandleKey(RenameText, RenameCaret, RenameAnchor, static_cast<unsigned>(character), true);
    RenderPanel();
    PositionImeWindows(window);
    return;
  }
  if (!IsTextEntryActive()) return;
  QueryRecalled = false;
  std::wstring copy = QueryText;
  int caret = QueryCaret, anchor = QueryAnchor;
  int result = EditFieldHandleKey(copy, caret, anchor, static_cast<unsigned>(character), true);
  // Enter, Tab, Escape and control combinations come as characters too: typing and the characters
  // that change the text (Backspace) take the focus and show the caret.
  if (character >= 32 || result == kEditChanged) SearchFocus = true;
  HistoryDropdownOpen = false;
  if (result == kEditChanged) {
    EditQuery(copy, caret);
    QueryAnchor = anchor;
  } else {
    if (result == kEditMoved) {  // Ctrl+A
      QueryCaret = caret;
      QueryAnchor = anchor;
    }
    RenderPanel();
  }
  PositionImeWindows(window);
}

void OnImeStartComposition(HWND window) { PositionImeWindows(window); }

void OnKillFocus(HWND window) {
  EndTextDrag(window);
  // Losing the focus commits the name, whereas Escape drops it.
  if (RenameMode) CommitDrawerRename();
  ApplyPendingFilter();
  SearchFocus = false;
  HistoryDropdownOpen = false;
  // While TrackMenu has a menu up, a lost focus must not end an empty search, so the window is
  // only redrawn.
  if (QueryText.empty() && !MenuOpen && (SearchMode != 0 || IsTextEntryActive())) {
    LeaveSearch();
  } else {
    RenderPanel();
  }
}
