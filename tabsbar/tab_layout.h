// Tab layout across the bar: tab width, tab rectangles, overflow and scroll clamping.
#pragma once
#include <vector>

struct TabRect {
  int left, top, right, bottom;
};

struct LayoutInput {
  int barWidth = 0;
  int padPx = 6;
  int buttonWidth = 28;  // B = 28 sp
  int sp60 = 60;
  int sp1 = 1;
  int maxTabPx = 240;
  int minTabPx = 110;
  int tabHeightPx = 32;
  int rowCount = 0;
};

struct TabWidths {
  int usable;
  int tab;
};

TabWidths ComputeTabWidth(const LayoutInput& in);
// The strip between the colour button and the "+" button: barWidth - 2 padPx - 2 B (may be negative).
int VisibleStripWidth(const LayoutInput& in);

struct TabLayout {
  std::vector<TabRect> tabs;
  bool overflow = false;
  int overflowAmount = 0;  // row count * tab width - usable width
};

// Lays the rows out; clamps scrollOffset in place. Tab edges are held within +-2^30.
TabLayout LayoutTabs(const LayoutInput& in, int& scrollOffset);

// The bar rectangle on a monitor: monitor rectangle ∩ work area, the 2-px gap beside an auto-hidden
// taskbar known to sit at the bar's edge (taskbarEdge: 1 top, 3 bottom, -1 when its position is unknown),
// then the bar's height at its edge.
struct BarRectInput {
  TabRect area;
  bool taskbarAutoHide = false;
  int taskbarEdge = -1;
  bool bottom = false;  // BarPos non-zero
  int tabHeightPx = 32;
};
TabRect ComputeBarRect(const BarRectInput& in);

// The bar window's width on a monitor: the bar rectangle's width, at least 80 sp.
int BarWidthOnMonitor(int rectWidth, float scale);

// The reveal strip and the kept-shown area of AutoHideTick. The strip reaches from revealEdge px inside the
// bar's outer edge to the edge of the area (monitor ∩ work area), so a pointer pushed against it reveals the bar.
bool InRevealStrip(const TabRect& bar, const TabRect& area, bool bottom, int revealEdge, int x, int y);
bool InHotArea(const TabRect& bar, int hotGrowPx, int x, int y);
