// Tab dragging: threshold, drop slot and the final order.
#include <gtest/gtest.h>

#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/tab_drag.h"

namespace {

TEST(TabDrag, StartsOnlyBeyondTheScaledThreshold) {
  for (int dpi : {96, 144, 192}) {
    int t = ScaleLength(7, dpi);
    EXPECT_FALSE(TabDragStarts(100, 100, 100 + t, 100, t)) << dpi;
    EXPECT_FALSE(TabDragStarts(100, 100, 100 + t - 3, 97, t)) << dpi;  // 3 + (t - 3) = t: not yet
    EXPECT_TRUE(TabDragStarts(100, 100, 100 + t, 101, t)) << dpi;
    EXPECT_TRUE(TabDragStarts(100, 100, 100 - t - 1, 100, t)) << dpi;
  }
}

TEST(TabDrag, SlotCountsTabMiddlesAtOrAboveThePointer) {
  // 4 tabs from y 10, pitch 94: middles at 57, 151, 245, 339.
  struct Case {
    int y, slot;
  } cases[] = {{0, 0}, {56, 0}, {57, 1}, {150, 1}, {151, 2}, {300, 3}, {339, 4}, {2000, 4}};
  for (const Case& c : cases) EXPECT_EQ(TabDropSlot(c.y, 10, 94, 4), c.slot) << c.y;
}

TEST(TabDrag, DropIndexAndTheOpenTabFollow) {
  struct Case {
    int from, slot, n, to;
  } cases[] = {
      {0, 3, 4, 2},   // tab 0 dropped below tab 2
      {0, 4, 4, 3},   // to the end
      {3, 0, 4, 0},   // last to the front
      {1, 1, 4, -1},  // onto itself
      {1, 2, 4, -1},  // just below itself: same place
      {0, 5, 4, -1},  // past the end
      {4, 0, 4, -1},  // no such tab
      {0, -1, 4, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TabDropIndex(c.from, c.slot, c.n), c.to) << c.from << "->" << c.slot;

  struct Follow {
    int current, from, to, after;
  } follows[] = {{0, 0, 2, 2}, {1, 0, 2, 0}, {2, 0, 2, 1}, {3, 0, 2, 3}, {0, 3, 0, 1},
                 {3, 3, 0, 0}, {2, 3, 1, 3}, {-1, 0, 2, -1}};
  for (const Follow& f : follows) {
    EXPECT_EQ(CurrentTabAfterMove(f.current, f.from, f.to), f.after) << f.current << " " << f.from << "->" << f.to;
  }
}

}  // namespace
