/*
 * Computes tab and bar rectangles from plain numbers, without window calls. TabWidthsOf is the
 * common basis: ComputeTabWidth reports its widths, and LayoutTabs places equally wide tabs with
 * them, shifted by a scroll offset that it clamps first. The bar rectangle and the pointer tests
 * are separate calculations on pixel coordinates.
 */
#include "tabsbar/tab_layout.h"

#include <algorithm>
#include <limits>

#include "tabsbar/bar_metrics.h"

namespace {

// Settings come from the registry unclamped: the arithmetic runs in 64 bits and results are saturated.
int Saturate(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Tab edges lie within this bound, so a painter may add its insets to them.
constexpr long long kEdgeLimit = 1LL << 30;
int Edge(long long v) { return static_cast<int>(std::clamp(v, -kEdgeLimit, kEdgeLimit)); }

// barWidth - 2 padPx - 2 B.
long long StripWidth(const LayoutInput& in) {
  return static_cast<long long>(in.barWidth) - 2LL * in.padPx - 2LL * in.buttonWidth;
}

struct Widths {
  long long usable, tab;
};

Widths TabWidthsOf(const LayoutInput& in) {
  long long usable = std::max<long long>(StripWidth(in), in.sp60);
  long long tab = usable / std::max(in.rowCount, 1);
  tab = std::min<long long>(tab, in.maxTabPx);
  // The minimum is applied last, so it wins over a smaller maximum. A bar 1000 wide with the
  // default sizes has a strip of 932: 5 rows get 186 each, while 10 rows would get 93 and are
  // raised to 110.
  tab = std::max<long long>(tab, in.minTabPx);
  return {usable, tab};
}

}  // namespace

TabWidths ComputeTabWidth(const LayoutInput& in) {
  Widths w = TabWidthsOf(in);
  return {Saturate(w.usable), Saturate(w.tab)};
}

int VisibleStripWidth(const LayoutInput& in) { return Saturate(StripWidth(in)); }

TabLayout LayoutTabs(const LayoutInput& in, int& scrollOffset) {
  TabLayout out;
  Widths w = TabWidthsOf(in);
  if (in.rowCount <= 0) {
    scrollOffset = 0;
    return out;
  }
  long long total = static_cast<long long>(in.rowCount) * w.tab;
  long long visible = StripWidth(in);
  out.overflow = visible < total;
  // Those 10 rows need 1100 in a strip of 932, so scrolling ends at 168.
  long long maxScroll = std::max(0LL, total - visible);
  scrollOffset = Saturate(std::clamp<long long>(scrollOffset, 0, maxScroll));
  // Negative while the tabs fit with room to spare: 5 rows of 186 give 930 - 932 = -2.
  out.overflowAmount = Saturate(total - w.usable);
  out.tabs.reserve(in.rowCount);
  long long origin = static_cast<long long>(in.padPx) + in.buttonWidth - scrollOffset;
  for (int i = 0; i < in.rowCount; ++i) {
    long long left = origin + static_cast<long long>(i) * w.tab;
    out.tabs.push_back({Edge(left), 0, Edge(left + w.tab - in.sp1), in.tabHeightPx});
  }
  return out;
}

TabRect ComputeBarRect(const BarRectInput& in) {
  TabRect r = in.area;
  if (in.taskbarAutoHide) {
    if (in.taskbarEdge == 1) r.top += 2;
    if (in.taskbarEdge == 3 && in.bottom) r.bottom -= 2;
  }
  if (in.bottom) {
    int top = r.bottom - in.tabHeightPx;
    // In an area lower than the bar, the full height is kept and the bar runs past the opposite
    // edge.
    if (top < r.top) return {r.left, r.top, r.right, r.top + in.tabHeightPx};
    return {r.left, top, r.right, r.bottom};
  }
  if (r.top + in.tabHeightPx > r.bottom) return {r.left, r.bottom - in.tabHeightPx, r.right, r.bottom};
  return {r.left, r.top, r.right, r.top + in.tabHeightPx};
}

int BarWidthOnMonitor(int rectWidth, float scale) { return std::max(rectWidth, ScaleSp(80, scale)); }

bool InRevealStrip(const TabRect& bar, const TabRect& area, bool bottom, int revealEdge, int x, int y) {
  if (x < bar.left || x >= bar.right) return false;
  // Bottom edges are exclusive, so area.bottom - 1 is the last pixel row of the area.
  if (bottom) return bar.bottom - revealEdge <= y && y <= std::max(bar.bottom, area.bottom - 1);
  return std::min(bar.top, area.top) <= y && y <= bar.top + revealEdge;
}

bool InHotArea(const TabRect& bar, int hotGrowPx, int x, int y) {
  // The 64-bit value widens the sums below, so they cannot overflow.
  long long g = hotGrowPx;
  return x >= bar.left - g && x < bar.right + g && y >= bar.top - g && y < bar.bottom + g;
}
