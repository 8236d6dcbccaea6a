#include "tabsbar/bar_input.h"

#include <algorithm>
#include <climits>

#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/tab_layout.h"

// Stand-in until pointer input lands: the strip scrolls to a row, clicks and menus do nothing yet.
void EnsureRowVisible(int row) {
  if (row < 0) return;
  LayoutInput in = CurrentLayoutInput();
  long long tab = ComputeTabWidth(in).tab, visible = VisibleStripWidth(in);
  long long left = row * tab, right = left + tab, scroll = BarUi.scrollOffset;
  if (left < scroll) scroll = left;
  else if (right > scroll + visible) scroll = right - visible;
  BarUi.scrollOffset = static_cast<int>(std::clamp<long long>(scroll, 0, INT_MAX));  // LayoutTabs clamps further
  LayoutTabs(in, BarUi.scrollOffset);
}

LRESULT OnBarPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnBarMenuItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
