// The bar's pointer rules: hit tests, drag threshold and drop position, double clicks, folded-tab
// cycling, wheel staging, scrolling a row into view and the minimise-or-maximise choice.
#include "tabsbar/bar_input_rules.h"

#include <gtest/gtest.h>

namespace {

// Three tabs of 240 px from x = 34 with the 1-px gap: [34, 273), [274, 513), [514, 753).
std::vector<TabRect> ThreeTabs() { return {{34, 0, 273, 32}, {274, 0, 513, 32}, {514, 0, 753, 32}}; }

TEST(BarInputRules, HitTestFindsTabsCloseZonesAndGaps) {
  struct Case {
    int x;
    int row;
    bool close;
  } cases[] = {{33, -1, false},  {34, 0, false},  {254, 0, false}, {255, 0, true},  {272, 0, true},
               {273, -1, false}, {274, 1, false}, {752, 2, true},  {753, -1, false}, {1240, -1, false}};
  for (const Case& c : cases) {
    bool close = !c.close;
    EXPECT_EQ(HitTestTabIn(ThreeTabs(), c.x, 34, 1246, 18, &close), c.row) << c.x;
    EXPECT_EQ(close, c.close) << c.x;
  }
  // A tab scrolled under the colour button is not hit there.
  std::vector<TabRect> scrolled = {{-100, 0, 139, 32}};
  EXPECT_EQ(HitTestTabIn(scrolled, 20, 34, 1246, 18, nullptr), -1);
  EXPECT_EQ(HitTestTabIn(scrolled, 40, 34, 1246, 18, nullptr), 0);
}

TEST(BarInputRules, DragStartsBeyondFivePixelsAndCancelsFarFromTheBar) {
  EXPECT_FALSE(PressBecomesDrag(5, 0));  // squared distance 25
  EXPECT_FALSE(PressBecomesDrag(3, -4));
  EXPECT_TRUE(PressBecomesDrag(4, 4));  // 32
  EXPECT_TRUE(PressBecomesDrag(0, -6));
  EXPECT_FALSE(PressBecomesDrag(0, 0));

  TabRect bar = {0, 0, 1280, 32};
  EXPECT_TRUE(OutsideDragArea(bar, 12, 600, 32 + 13));  // 13 sp below a top bar
  EXPECT_FALSE(OutsideDragArea(bar, 12, 600, 32 + 12));
  EXPECT_TRUE(OutsideDragArea(bar, 12, -13, 10));
  EXPECT_FALSE(OutsideDragArea(bar, 12, 1292, -12));
}

TEST(BarInputRules, DropIndexIsTheFirstTabWhoseCentreLiesRight) {
  std::vector<TabRect> tabs = ThreeTabs();  // centres 153, 393, 633
  EXPECT_EQ(DropIndexAt(tabs, 0), 0);
  EXPECT_EQ(DropIndexAt(tabs, 152), 0);
  EXPECT_EQ(DropIndexAt(tabs, 153), 1);
  EXPECT_EQ(DropIndexAt(tabs, 500), 2);
  EXPECT_EQ(DropIndexAt(tabs, 633), 3);
  EXPECT_EQ(DropIndexAt({}, 100), 0);
}

TEST(BarInputRules, DoubleClickWithinThreeHundredMillisecondsAndEightPixels) {
  struct Case {
    uint32_t previous, now;
    int previousX, x;
    bool expected;
  } cases[] = {
      {1000, 1300, 100, 108, true},   {1000, 1301, 100, 100, false}, {1000, 1300, 100, 109, false},
      {1000, 1300, 100, 91, false},   {1000, 1000, 50, 42, true},    {0xFFFFFF00u, 0x20, 7, 7, true},  // tick wrap
      {0, 5000, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDoubleClick(c.previous, c.now, c.previousX, c.x, 8), c.expected)
        << c.previous << " " << c.now << " " << c.previousX << " " << c.x;
  }
}

TEST(BarInputRules, FoldedTabStepsToTheNextWindowAndWraps) {
  std::vector<WindowHandle> row = {0x10, 0x20, 0x30};
  EXPECT_EQ(NextInCycle(row, 0x20), 2);
  EXPECT_EQ(NextInCycle(row, 0x30), 0);
  EXPECT_EQ(NextInCycle(row, 0x10), 1);
  EXPECT_EQ(NextInCycle(row, 0x99), -1);  // foreground elsewhere: the representative
  EXPECT_EQ(NextInCycle({}, 0x10), -1);
}

TEST(BarInputRules, WheelStagesNeighbourRows) {
  struct Case {
    int active, rows, delta, expected;
  } cases[] = {
      {-1, 3, -120, 1},  // no active row: the next-row direction stages row 1
      {1, 3, 120, 0},    // then up
      {0, 3, 120, -1},   // clamped: nothing staged
      {2, 3, -120, -1},  {1, 3, 0, 2},     {-1, 3, 120, -1}, {-1, 1, -120, -1},
      {5, 3, -120, 1},   // an active row beyond the rows counts as none
      {0, 0, -120, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WheelStageRow(c.active, c.rows, c.delta), c.expected) << c.active << " " << c.rows << " " << c.delta;
}

TEST(BarInputRules, ScrollToShowRowIsMinimalAndClamped) {
  // 1920-px bar at scale 1: visible = usable = 1852; 20 tabs of 110 px overflow by 348.
  ScrollInput in;
  in.rowCount = 20;
  in.tabWidth = 110;
  in.visible = in.usable = 1852;
  EXPECT_EQ(ScrollToShowRow(in, 19), 348);
  EXPECT_EQ(ScrollToShowRow(in, 5), 0);
  in.scrollOffset = 348;
  EXPECT_EQ(ScrollToShowRow(in, 0), 0);
  EXPECT_EQ(ScrollToShowRow(in, 10), 348);  // already fully visible
  in.scrollOffset = 5000;  // stale offset: the final clamp
  EXPECT_EQ(ScrollToShowRow(in, 19), 348);
  // Without overflow the offset is 0 whatever it was.
  in.rowCount = 10;
  in.scrollOffset = 200;
  EXPECT_EQ(ScrollToShowRow(in, 9), 0);
}

TEST(BarInputRules, BlankDoubleClickMinimisesOrMaximises) {
  EXPECT_TRUE(ChooseMinimizeAll(true, true, 3, 1));    // foreground maximised: minimise all
  EXPECT_FALSE(ChooseMinimizeAll(true, false, 3, 2));  // foreground normal: maximise all
  EXPECT_TRUE(ChooseMinimizeAll(false, false, 2, 2));  // all maximised
  EXPECT_FALSE(ChooseMinimizeAll(false, false, 2, 1));
  EXPECT_FALSE(ChooseMinimizeAll(false, false, 0, 0));  // none collected
}

}  // namespace

TEST(BarInputRules, OverflowArrowsAreTheirOwnTargets) {
  // A 1280-px bar at scale 1: strip [34, 1246), "▶" in [1246, 1274), "◀" over [34, 48) while scrolled.
  ArrowInput scrolled{1280, 6, 28, 14, 988, 110};
  ArrowInput start{1280, 6, 28, 14, 988, 0};
  ArrowInput fits{1280, 6, 28, 14, 0, 0};
  struct Case {
    const ArrowInput* in;
    int x;
    int arrow;
  };
  const Case cases[] = {
      {&scrolled, 34, -1}, {&scrolled, 47, -1}, {&scrolled, 48, 0},    {&scrolled, 33, 0},  // colour button
      {&scrolled, 1245, 0}, {&scrolled, 1246, 1}, {&scrolled, 1273, 1}, {&scrolled, 1274, 0},
      {&start, 40, 0},                                     // not scrolled: no "◀", the tab is there
      {&start, 1260, 1},                                   // "▶" at the start
      {&fits, 1260, 0}, {&fits, 40, 0},                    // no overflow: the "+" button, the first tab
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverflowArrowAt(*c.in, c.x), c.arrow) << c.x << " scroll " << c.in->scrollOffset;
  }
  // Scrolled fully right, "▶" keeps its place (drawn or not) and stays off the empty bar.
  ArrowInput end{1280, 6, 28, 14, 988, 988};
  EXPECT_EQ(OverflowArrowAt(end, 1260), 1);
}

TEST(BarInputRules, ArrowsScrollByOneTabWithinTheOverflow) {
  EXPECT_EQ(ArrowScrollOffset(0, 110, 988, 1), 110);
  EXPECT_EQ(ArrowScrollOffset(110, 110, 988, -1), 0);
  EXPECT_EQ(ArrowScrollOffset(50, 110, 988, -1), 0);
  EXPECT_EQ(ArrowScrollOffset(900, 110, 988, 1), 988);
  EXPECT_EQ(ArrowScrollOffset(988, 110, 988, 1), 988);
  EXPECT_EQ(ArrowScrollOffset(0, 110, 0, 1), 0);  // no overflow: nothing to scroll
  EXPECT_EQ(ArrowScrollOffset(2147483600, 2147483600, 2147483647, 1), 2147483647);
}
