/*
 * Turns tab rectangles, pointer positions, tick counts and scroll offsets into decisions, without
 * touching a window or keeping state. The callers pass in what they measured and store the result
 * themselves. Products and sums of coordinates are taken in 64 bits so that extreme values do not
 * overflow, and -1 stands for no row wherever a row is returned.
 */
#include "tabsbar/bar_input_rules.h"

#include <algorithm>
#include <cstdlib>

int HitTestTabIn(const std::vector<TabRect>& tabs, int x, int stripLeft, int stripRight, int closeZone,
                 bool* outClose) {
  if (outClose) *outClose = false;
  if (x < stripLeft || x >= stripRight) return -1;
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].left <= x && x < tabs[i].right) {
      // A tab ending at 200 with a close zone of 20 reports the cross for x from 180 to 199.
      if (outClose) *outClose = x >= tabs[i].right - closeZone;
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool PressBecomesDrag(int dx, int dy) {
  long long d = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
  // A move of (5, 0) gives 25 and is still a click; (5, 1) gives 26 and drags.
  return d >= 26;
}

bool OutsideDragArea(const TabRect& area, int margin, int x, int y) {
  return x < area.left - margin || x > area.right + margin || y < area.top - margin || y > area.bottom + margin;
}

int DropIndexAt(const std::vector<TabRect>& tabs, int x) {
  for (size_t i = 0; i < tabs.size(); ++i) {
    // For tabs 0..100 and 100..200, x = 49 inserts before the first and x = 50 before the second,
    // as a centre exactly at x does not count.
    int centre = static_cast<int>((static_cast<long long>(tabs[i].left) + tabs[i].right) / 2);
    if (centre > x) return static_cast<int>(i);
  }
  return static_cast<int>(tabs.size());
}

bool IsDoubleClick(uint32_t previousTime, uint32_t now, int previousX, int x, int maxDistance) {
  // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
  if (static_cast<uint32_t>(now - previousTime) > 300) return false;
  return std::llabs(static_cast<long long>(x) - previousX) <= maxDistance;
}

int NextInCycle(const std::vector<WindowHandle>& rowWindows, WindowHandle foreground) {
  if (rowWindows.empty()) return -1;
  for (size_t i = 0; i < rowWindows.size(); ++i) {
    if (rowWindows[i] == foreground) return static_cast<int>((i + 1) % rowWindows.size());
  }
  return -1;
}

int WheelStageRow(int activeRow, int rowCount, int wheelDelta) {
  if (rowCount <= 0) return -1;
  bool next = wheelDelta <= 0;
  if (activeRow >= 0 && activeRow < rowCount) {
    // At either end the clamp gives the same row back, which is reported as nothing staged.
    int row = std::clamp(activeRow + (next ? 1 : -1), 0, rowCount - 1);
    return row == activeRow ? -1 : row;
  }
  // Without a valid active row, row 0 is treated as the current one: scrolling down stages row 1,
  // scrolling up nothing.
  return next && rowCount >= 2 ? 1 : -1;
}

int ScrollToShowRow(const ScrollInput& in, int row) {
  long long total = static_cast<long long>(in.rowCount) * in.tabWidth;
  if (total <= in.visible) return 0;
  long long offset = in.scrollOffset;
  long long left = static_cast<long long>(row) * in.tabWidth;
  if (left < offset) offset = left;
  else if (offset + in.visible < left + in.tabWidth) offset = left + in.tabWidth - in.visible;
  long long maxOffset = std::max(0LL, total - in.usable);
  return static_cast<int>(std::clamp(offset, 0LL, maxOffset));
}

int OverflowArrowAt(const ArrowInput& in, int x) {
  if (in.overflowAmount <= 0) return 0;
  int stripLeft = in.padPx + in.buttonWidth, stripRight = in.barWidth - in.padPx - in.buttonWidth;
  if (in.scrollOffset > 0 && x >= stripLeft && x < stripLeft + in.arrowWidth) return -1;
  if (x >= stripRight && x < in.barWidth - in.padPx) return 1;
  return 0;
}

int ArrowScrollOffset(int scrollOffset, int tabWidth, int overflowAmount, int direction) {
  // The step is at least 1 px even for a zero tab width.
  long long offset = static_cast<long long>(scrollOffset) + static_cast<long long>(direction) * std::max(tabWidth, 1);
  return static_cast<int>(std::clamp(offset, 0LL, static_cast<long long>(std::max(overflowAmount, 0))));
}

bool ChooseMinimizeAll(bool foregroundIsCandidate, bool foregroundZoomed, int collected, int zoomedCount) {
  // A foreground window that takes part decides alone; otherwise all collected windows must be
  // maximised, and an empty set gives false.
  if (foregroundIsCandidate) return foregroundZoomed;
  return collected > 0 && zoomedCount == collected;
}
