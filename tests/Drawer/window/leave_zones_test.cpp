// Where the pointer keeps the drawer out.
#include <gtest/gtest.h>

#include "Drawer/window/leave_zones.h"

namespace {

// A 400 x 800 window at 96 dpi: the strip's column from x 350, its tabs from y 100 (two tabs,
// 34 + 2 x 94 px), the panel from y 120 to 420, a peek card left of it reaching below it.
StayZones Zones(bool panelOpen, bool peek) {
  StayZones z;
  z.width = 400;
  z.height = 800;
  z.stripTop = 100;
  z.tabs = 2;
  z.panelOpen = panelOpen;
  z.panelTop = 120;
  z.panelHeight = 300;
  if (peek) z.peek = {20, 300, 200, 600};
  return z;
}

TEST(LeaveZones, StripPanelAndPeek) {
  struct Case {
    bool panelOpen, peek;
    int x, y;
    bool in;
  } cases[] = {
      {false, false, 380, 200, true},   // on a tab
      {false, false, 350, 90, true},    // 10 px above the strip, 6 px left of its column
      {false, false, 349, 200, false},  // left of the column
      {false, false, 380, 89, false},   // above the strip's margin
      {false, false, 380, 332, true},   // 10 px below the last tab
      {false, false, 380, 333, false},
      {false, false, 100, 200, false},  // where the panel would be, closed
      {true, false, 100, 200, true},    // in the open panel's band, any x
      {true, false, 0, 110, true},      // 10 px above it
      {true, false, 100, 430, true},    // 10 px below it
      {true, false, 100, 431, false},
      {true, false, 950, 650, false},   // far from it, outside the window
      {true, false, -1, 200, false},    // left of the window
      {true, true, 100, 550, true},     // on the peek card below the band
      {true, true, 250, 550, false},    // beside the card
      {false, false, 380, 800, false},  // below the window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInStayZones(Zones(c.panelOpen, c.peek), c.x, c.y), c.in)
        << c.x << "," << c.y << " panel=" << c.panelOpen << " peek=" << c.peek;
  }
}

}  // namespace
