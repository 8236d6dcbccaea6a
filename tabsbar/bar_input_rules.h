// Pointer rules of the bar that need no window: hit tests over the tab rectangles, the drag
// threshold and drop position, double clicks, folded-tab cycling, wheel staging and scrolling.
#pragma once
#include <cstdint>
#include <vector>

#include "tabsbar/tab_layout.h"
#include "tabsbar/tab_rows.h"

// The row under client x, or -1 off the strip [stripLeft, stripRight) and between tabs;
// outClose is set in the right closeZone px of the tab.
int HitTestTabIn(const std::vector<TabRect>& tabs, int x, int stripLeft, int stripRight, int closeZone,
                 bool* outClose);

// A press turns into a drag once the squared distance reaches 26 (more than 5 px).
bool PressBecomesDrag(int dx, int dy);
// The pointer lies more than margin px outside the rectangle on some side: dropping cancels.
bool OutsideDragArea(const TabRect& area, int margin, int x, int y);
// Insertion position: the first tab whose centre lies right of x, else the tab count.
int DropIndexAt(const std::vector<TabRect>& tabs, int x);

// A second click within 300 ms (tick difference) and at most maxDistance px away horizontally.
bool IsDoubleClick(uint32_t previousTime, uint32_t now, int previousX, int x, int maxDistance);

// The window a click on a folded tab activates: the one after the foreground window in the row
// (wrapping), or -1 when the foreground window is not in the row (the representative then).
int NextInCycle(const std::vector<WindowHandle>& rowWindows, WindowHandle foreground);

// The row the wheel stages from activeRow (-1 when none is valid), or -1 when nothing is staged.
int WheelStageRow(int activeRow, int rowCount, int wheelDelta);

// scrollOffset that shows the row fully with minimal scrolling; 0 without overflow.
struct ScrollInput {
  int rowCount = 0;
  int tabWidth = 0;
  int visible = 0;  // barWidth - 2 padPx - 2 B
  int usable = 0;   // ComputeTabWidth's usable width
  int scrollOffset = 0;
};
int ScrollToShowRow(const ScrollInput& in, int row);

// The overflow arrows as hit targets: -1 on "◀" (shown while the strip is scrolled, over its first
// arrowWidth px), +1 on "▶" (the "+" button's place while the tabs overflow), 0 elsewhere.
struct ArrowInput {
  int barWidth = 0;
  int padPx = 0;
  int buttonWidth = 0;  // B
  int arrowWidth = 0;   // 14 sp
  int overflowAmount = 0;
  int scrollOffset = 0;
};
int OverflowArrowAt(const ArrowInput& in, int x);

// The scroll offset after a click on an arrow (direction -1 or +1): one tab width that way, within
// 0 .. overflowAmount.
int ArrowScrollOffset(int scrollOffset, int tabWidth, int overflowAmount, int direction);

// Double click on the empty bar: true for minimise-all, false for maximise-all.
bool ChooseMinimizeAll(bool foregroundIsCandidate, bool foregroundZoomed, int collected, int zoomedCount);
