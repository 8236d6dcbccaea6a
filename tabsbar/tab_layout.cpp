#include "tabsbar/tab_layout.h"

#include <algorithm>

TabWidths ComputeTabWidth(const LayoutInput& in) {
  int usable = std::max(in.barWidth - 2 * in.padPx - 2 * in.buttonWidth, in.sp60);
  int tab = usable / std::max(in.rowCount, 1);
  tab = std::min(tab, in.maxTabPx);
  tab = std::max(tab, in.minTabPx);
  return {usable, tab};
}

TabLayout LayoutTabs(const LayoutInput& in, int& scrollOffset) {
  TabLayout out;
  TabWidths w = ComputeTabWidth(in);
  if (in.rowCount <= 0) {
    scrollOffset = 0;
    return out;
  }
  long long total = static_cast<long long>(in.rowCount) * w.tab;
  long long visible = in.barWidth - 2 * in.padPx - 2 * in.buttonWidth;
  out.overflow = visible < total;
  long long maxScroll = std::max(0LL, total - visible);
  scrollOffset = static_cast<int>(std::clamp<long long>(scrollOffset, 0, maxScroll));
  out.overflowAmount = static_cast<int>(total - w.usable);
  out.tabs.reserve(in.rowCount);
  for (int i = 0; i < in.rowCount; ++i) {
    int left = in.padPx + in.buttonWidth - scrollOffset + i * w.tab;
    out.tabs.push_back({left, 0, left + w.tab - in.sp1, in.tabHeightPx});
  }
  return out;
}

TabRect ComputeBarRect(const BarRectInput& in) {
  TabRect r = in.area;
  if (in.taskbarAutoHide) {
    if (in.taskbarEdge == 1) r.top += 2;
    if ((in.taskbarEdge == 3 || in.taskbarEdge < 0) && in.bottom) r.bottom -= 2;
  }
  if (in.bottom) {
    int top = r.bottom - in.tabHeightPx;
    if (top < r.top) return {r.left, r.top, r.right, r.top + in.tabHeightPx};
    return {r.left, top, r.right, r.bottom};
  }
  if (r.top + in.tabHeightPx > r.bottom) return {r.left, r.bottom - in.tabHeightPx, r.right, r.bottom};
  return {r.left, r.top, r.right, r.top + in.tabHeightPx};
}

bool InRevealStrip(const TabRect& bar, bool bottom, int revealEdge, int x, int y) {
  if (x < bar.left || x >= bar.right) return false;
  if (bottom) return bar.bottom - revealEdge <= y && y <= bar.bottom;
  return bar.top <= y && y <= bar.top + revealEdge;
}

bool InHotArea(const TabRect& bar, int hotGrowPx, int x, int y) {
  return x >= bar.left - hotGrowPx && x < bar.right + hotGrowPx && y >= bar.top - hotGrowPx &&
         y < bar.bottom + hotGrowPx;
}
