#include "tabsbar/bar_input.h"

#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/tab_layout.h"

// Stand-in until pointer input lands: the strip scrolls to a row, clicks and menus do nothing yet.
void EnsureRowVisible(int row) {
  if (row < 0) return;
  LayoutInput in = CurrentLayoutInput();
  int tab = ComputeTabWidth(in).tab;
  int visible = Bar.barWidth - 2 * Bar.padPx - 2 * in.buttonWidth;
  int left = row * tab, right = left + tab;
  if (left < BarUi.scrollOffset) BarUi.scrollOffset = left;
  else if (right > BarUi.scrollOffset + visible) BarUi.scrollOffset = right - visible;
  LayoutTabs(in, BarUi.scrollOffset);
}

LRESULT OnBarPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnBarMenuItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
