/*
 * Keeps the query box's text, caret and focus state without running a search: RefreshResults does
 * nothing, and SearchMode is only ever set to 0.
 */
#include "Drawer/search/search_modes.h"

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/tooltip.h"

// Stand-ins until the search modes land: the box filters the open drawer only.
void SetSearchMode(int) { HideTooltip(); }

void SetQuery(const std::wstring& text, int caret) {
  QueryText = text;
  int n = static_cast<int>(text.size());
  // A caret out of range goes to the end: for a 3-character text, -1 and 4 both become 3.
  QueryCaret = caret < 0 || caret > n ? n : caret;
  QueryAnchor = -1;
  ScrollRow = 0;
  RenderPanel();
}

void BeginQueryEdit() {
  SearchFocus = true;
  QueryCaret = static_cast<int>(QueryText.size());
  QueryAnchor = -1;
}

void LeaveSearch() {
  ClearSearchQuery();
  SearchMode = 0;
  RenderPanel();
}

bool PendingFilter = false;
void ApplyPendingFilter() { PendingFilter = false; }
void RefreshResults() {}
