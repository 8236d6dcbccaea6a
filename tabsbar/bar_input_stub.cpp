#include "tabsbar/bar_input.h"

#include "tabsbar/bar_state.h"
#include "tabsbar/tab_layout.h"

// Stand-in until pointer input lands: the strip scrolls to a row, clicks and menus do nothing yet.
void EnsureRowVisible(int row) {
  if (row < 0) return;
  LayoutInput in;
  in.barWidth = Bar.barWidth;
  in.padPx = Bar.padPx;
  in.buttonWidth = Sp(28);
  in.sp60 = Sp(60);
  in.sp1 = Sp(1);
  in.maxTabPx = Bar.maxTabPx;
  in.minTabPx = Bar.minTabPx;
  in.tabHeightPx = Bar.tabHeightPx;
  in.rowCount = static_cast<int>(Rows.size());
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
