// Tab widths, overflow, scroll clamping and the bar rectangle.
#include "tabsbar/tab_layout.h"

#include <gtest/gtest.h>

#include <climits>

#include "tabsbar/bar_metrics.h"

namespace {

// Sets only the bar width and the row count; padding and tab limits keep their defaults, which the
// expected numbers below depend on.
LayoutInput At1920(int rows) {
  LayoutInput in;
  in.barWidth = 1920;
  in.rowCount = rows;
  return in;
}

// The strip is the bar less 68 px: 1920 - 68 = 1852. Ten tabs get 1852 / 10 = 185 each; twenty
// would get 92, so the minimum of 110 applies and 20 * 110 - 1852 = 348 px overflow. A bar of 100
// would leave 32, so the floor of 60 holds. Without rows the amount is 0, not -1852.
TEST(TabLayout, WidthsAndOverflow) {
  struct Case {
    int barWidth, rows, tab, usable;
    bool overflow;
    int amount;
  } cases[] = {
      {1920, 10, 185, 1852, false, -2}, {1920, 1, 240, 1852, false, -1612}, {1920, 20, 110, 1852, true, 348},
      {100, 3, 110, 60, true, 270},     {1920, 0, 240, 1852, false, 0},
  };
  for (const Case& c : cases) {
    LayoutInput in = At1920(c.rows);
    in.barWidth = c.barWidth;
    TabWidths w = ComputeTabWidth(in);
    EXPECT_EQ(w.tab, c.tab) << c.barWidth << "/" << c.rows;
    EXPECT_EQ(w.usable, c.usable);
    int scroll = 0;
    TabLayout l = LayoutTabs(in, scroll);
    EXPECT_EQ(l.overflow, c.overflow);
    EXPECT_EQ(l.overflowAmount, c.amount);
    EXPECT_EQ(l.tabs.size(), static_cast<size_t>(c.rows));
  }
}

// Two tabs could have 926 px each; the maximum allows 200, but the larger minimum of 300 decides.
TEST(TabLayout, MinWinsOverMax) {
  LayoutInput in = At1920(2);
  in.minTabPx = 300;
  in.maxTabPx = 200;
  EXPECT_EQ(ComputeTabWidth(in).tab, 300);
}

TEST(TabLayout, RectanglesAndScrollClamp) {
  LayoutInput in = At1920(20);
  // LayoutTabs takes scroll by reference and writes the clamped value back: 10000 becomes the
  // overflow amount, 348, and the first tab starts at 34 - 348 = -314.
  int scroll = 10000;
  TabLayout l = LayoutTabs(in, scroll);
  EXPECT_EQ(scroll, 348);
  EXPECT_EQ(l.tabs[0].left, 6 + 28 - 348);
  EXPECT_EQ(l.tabs[1].left - l.tabs[0].right, 1);  // a gap of 1 sp
  EXPECT_EQ(l.tabs[0].bottom, 32);
  scroll = -5;
  LayoutTabs(in, scroll);
  EXPECT_EQ(scroll, 0);
  // With no tabs there is nothing to scroll, so a leftover scroll of 40 returns to 0.
  in.rowCount = 0;
  scroll = 40;
  LayoutTabs(in, scroll);
  EXPECT_EQ(scroll, 0);
}

// MaxTab, MinTab and Pad are used as stored: values near 2^31 saturate instead of overflowing.
TEST(TabLayout, ExtremeSettings) {
  // The last case shows the plain sums: the strip is 1920 + 2 - 56 = 1866, two tabs of -1 make the
  // amount -2 - 1866 = -1868, and the first tab starts at -1 + 28 = 27. In the second case the
  // amount comes from the strip before it saturates: 2400 less INT_MAX would still fit an int, yet
  // INT_MIN is expected.
  const int big = INT_MAX, low = INT_MIN;
  struct Case {
    int pad, maxTab, minTab, rows, scroll;
    int usable, tab, scrollAfter, amount, firstLeft;
    bool overflow;
  } cases[] = {
      // Pad so wide that nothing is left: the 60-sp floor.
      {big, 240, 110, 3, 0, 60, 110, 0, 270, 1 << 30, true},
      // A negative Pad widens the strip beyond an int; the tab width still stops at MaxTab.
      {low, 240, 110, 10, 0, big, 240, 0, low, -(1 << 30), false},
      // Huge tabs: the overflow amount and the scroll saturate, edges stay within 2^30.
      {6, big, big, 20, big, 1852, big, big, big, -(1 << 30), true},
      // Tabs of negative width never overflow the strip.
      {6, low, low, 20, 50, 1852, low, 0, low, 34, false},
      {-1, -1, -1, 2, 0, 1866, -1, 0, -1868, 27, false},
  };
  for (const Case& c : cases) {
    LayoutInput in = At1920(c.rows);
    in.padPx = c.pad;
    in.maxTabPx = c.maxTab;
    in.minTabPx = c.minTab;
    TabWidths w = ComputeTabWidth(in);
    EXPECT_EQ(w.usable, c.usable) << c.pad << "/" << c.maxTab << "/" << c.minTab;
    EXPECT_EQ(w.tab, c.tab);
    int scroll = c.scroll;
    TabLayout l = LayoutTabs(in, scroll);
    EXPECT_EQ(scroll, c.scrollAfter);
    EXPECT_EQ(l.overflow, c.overflow);
    EXPECT_EQ(l.overflowAmount, c.amount);
    ASSERT_EQ(l.tabs.size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(l.tabs[0].left, c.firstLeft);
    // Both edges are checked against both limits, because a tab of negative width has its right
    // edge to the left of its left one.
    for (const TabRect& t : l.tabs) {
      EXPECT_LE(t.left, 1 << 30);
      EXPECT_GE(t.left, -(1 << 30));
      EXPECT_LE(t.right, 1 << 30);
      EXPECT_GE(t.right, -(1 << 30));
    }
  }
  // The strip width that scrolling works with.
  LayoutInput in = At1920(1);
  in.padPx = big;
  // This width has no floor: the same Pad that gives ComputeTabWidth its 60 px here saturates at
  // INT_MIN.
  EXPECT_EQ(VisibleStripWidth(in), low);
  in.padPx = low;
  EXPECT_EQ(VisibleStripWidth(in), big);
}

// The 2 px gap appears only when the taskbar hides itself and sits on the bar's own edge: 1 goes
// with a bar at the top, 3 with one at the bottom. So the bottom bar moves from 768..800 to
// 766..798, while a taskbar on another edge, or one that stays visible, moves nothing.
TEST(BarRect, EdgesAndTheAutoHiddenTaskbarGap) {
  TabRect area = {0, 0, 1280, 800};
  struct Case {
    bool autoHide;
    int edge;
    bool bottom;
    TabRect want;
  } cases[] = {
      {false, -1, false, {0, 0, 1280, 32}},  {false, -1, true, {0, 768, 1280, 800}},
      {true, 1, false, {0, 2, 1280, 34}},    {true, 3, true, {0, 766, 1280, 798}},
      {true, 3, false, {0, 0, 1280, 32}},    {true, -1, true, {0, 768, 1280, 800}},
      {true, 1, true, {0, 768, 1280, 800}},  {false, 3, true, {0, 768, 1280, 800}},
      {true, -1, false, {0, 0, 1280, 32}},
  };
  for (const Case& c : cases) {
    BarRectInput in;
    in.area = area;
    in.taskbarAutoHide = c.autoHide;
    in.taskbarEdge = c.edge;
    in.bottom = c.bottom;
    TabRect r = ComputeBarRect(in);
    EXPECT_EQ(r.top, c.want.top) << c.autoHide << c.edge << c.bottom;
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  BarRectInput tiny;
  tiny.area = {0, 0, 60, 20};
  TabRect r = ComputeBarRect(tiny);
  // The bar keeps its 32 px in an area only 20 px high: it ends at the area's bottom and starts at
  // 20 - 32 = -12, above the area.
  EXPECT_EQ(r.top, -12);
  EXPECT_EQ(r.bottom, 20);
}

// The minimum grows with the scale: 80 * 1.5 = 120, so a monitor width of 100 still gives 120, and
// at scale 4 the minimum of 320 is met exactly.
TEST(BarRect, WidthIsAtLeast80Sp) {
  struct Case {
    int rectWidth;
    float scale;
    int want;
  } cases[] = {{60, 1.0f, 80}, {60, 1.5f, 120}, {0, 1.0f, 80}, {1280, 1.0f, 1280}, {100, 1.5f, 120}, {320, 4.0f, 320}};
  for (const Case& c : cases) EXPECT_EQ(BarWidthOnMonitor(c.rectWidth, c.scale), c.want) << c.rectWidth;
}

// At the top the strip reaches to the bar's top plus 3, that row included, so y = 3 is in and 4 is
// out. At the bottom it starts at the bar's bottom less 3: 800 - 3 = 797. The right edge is
// outside, so x = 1280 fails.
TEST(BarRect, RevealStripAndHotArea) {
  TabRect bar = {0, 0, 1280, 32};
  TabRect area = {0, 0, 1280, 800};
  EXPECT_TRUE(InRevealStrip(bar, area, false, 3, 640, 0));
  EXPECT_TRUE(InRevealStrip(bar, area, false, 3, 640, 3));
  EXPECT_FALSE(InRevealStrip(bar, area, false, 3, 640, 4));
  EXPECT_FALSE(InRevealStrip(bar, area, false, 3, 1280, 0));
  TabRect low = {0, 768, 1280, 800};
  EXPECT_TRUE(InRevealStrip(low, area, true, 3, 0, 797));
  EXPECT_TRUE(InRevealStrip(low, area, true, 3, 0, 799));
  EXPECT_FALSE(InRevealStrip(low, area, true, 3, 0, 796));
  // Beside an auto-hidden taskbar the bar keeps 2 px; the pointer in them still reveals it.
  TabRect lowGap = {0, 766, 1280, 798};
  // The strip is measured from the bar and runs on to the screen edge: 798 - 3 = 795 is its first
  // row, and 798 and 799 lie in the gap.
  for (int y : {795, 797, 798, 799}) EXPECT_TRUE(InRevealStrip(lowGap, area, true, 3, 640, y)) << y;
  EXPECT_FALSE(InRevealStrip(lowGap, area, true, 3, 640, 794));
  TabRect highGap = {0, 2, 1280, 34};
  for (int y : {0, 1, 2, 5}) EXPECT_TRUE(InRevealStrip(highGap, area, false, 3, 640, y)) << y;
  EXPECT_FALSE(InRevealStrip(highGap, area, false, 3, 640, 6));
  // The margin of 6 extends the bar's bottom to 32 + 6 = 38, which is itself outside.
  EXPECT_TRUE(InHotArea(bar, 6, 640, 37));
  EXPECT_FALSE(InHotArea(bar, 6, 640, 38));
  // HotGrow as stored: a huge margin keeps the bar shown everywhere, a negative one shrinks the area.
  EXPECT_TRUE(InHotArea(bar, ScaleSp(INT_MAX, 4.0f), 100000, -100000));
  // Adding INT_MAX to the bar's edges has to saturate; an overflow would turn the area inside out
  // and hide the bar.
  EXPECT_TRUE(InHotArea(bar, INT_MAX, INT_MAX - 1, INT_MIN + 1));
  EXPECT_FALSE(InHotArea(bar, INT_MIN, 640, 16));
  // A margin of -10 leaves x from 10 to 1270 and y from 10 to 22, so x = 5 is out and x = 10, the
  // left edge, is in.
  EXPECT_FALSE(InHotArea(bar, -10, 5, 16));
  EXPECT_TRUE(InHotArea(bar, -10, 10, 16));
}

}  // namespace
