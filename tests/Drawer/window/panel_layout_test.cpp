// Geometry of the drawer panel: scaling, placement, strip, body and the hit tests.
#include <gtest/gtest.h>

#include "Drawer/window/panel_layout.h"
#include "Drawer/window/strip_geometry.h"

namespace {

PanelLayout StripLayout(int n, int H = 780, int dpi = 96) {
  PanelLayout l;
  l.m = ComputePanelMetrics(dpi);
  l.W = l.m.BodyWidth + l.m.StripWidth;
  l.H = H;
  l.tabCount = n;
  return l;
}

// A drawer open at tab 0, at rest, with `rows` rows.
PanelLayout OpenLayout(int rows) {
  PanelLayout l = StripLayout(3);
  l.currentTab = 0;
  l.drawerReveal = 1;
  l.bodyTop = TabTop(l.m, l.H, l.tabCount, 0);
  l.bodyHeight = 400;
  l.panelHeight = 400;
  l.rowCount = rows;
  return l;
}

TEST(PanelMetrics, EachConstantIsScaledOnItsOwn) {
  struct Case {
    int v, dpi, want;
  } cases[] = {{44, 96, 44}, {88, 120, 110}, {6, 120, 8}, {10, 120, 13}, {34, 120, 43}, {5, 144, 8}, {-5, 144, -8},
               {330, 192, 660}, {1, 120, 1}};
  for (const Case& c : cases) EXPECT_EQ(ScaleLength(c.v, c.dpi), c.want) << c.v << "@" << c.dpi;
  PanelMetricsRecord m = ComputePanelMetrics(120);
  EXPECT_EQ(m.TabHeight, 110);
  EXPECT_EQ(m.TabGap, 8);
  EXPECT_EQ(m.AddButtonHeight, 43);
  // The strip of one tab is 43 + 118 = 161 at 120 dpi; scaling the 96-dpi sum 128 would give 160.
  EXPECT_EQ(TabStripHeight(m, 1), 161);
  EXPECT_NE(TabStripHeight(m, 1), ScaleLength(TabStripHeight(ComputePanelMetrics(96), 1), 120));
  EXPECT_EQ(ComputePanelMetrics(0).Dpi, 96);
}

TEST(PanelPlacement, RightEdgeOfTheWorkArea) {
  PanelMetricsRecord m = ComputePanelMetrics(96);
  LayoutRect work{0, 0, 1280, 800};
  PlacementRect p = ComputePanelPlacement(m, work, false, 0, 0);
  EXPECT_EQ(p.width, 374);
  EXPECT_EQ(p.height, 780);
  EXPECT_EQ(p.y, 10);
  EXPECT_EQ(p.x, 1280 - 374);
}

TEST(PanelPlacement, ShortWorkAreas) {
  PanelMetricsRecord m = ComputePanelMetrics(96);
  // 235 px: 220 fits below y = 10.
  EXPECT_EQ(ComputePanelPlacement(m, LayoutRect{0, 0, 800, 235}, false, 0, 0).height, 220);
  // 200 px: 220 would pass the bottom, so the height is cut to 190.
  EXPECT_EQ(ComputePanelPlacement(m, LayoutRect{0, 0, 800, 200}, false, 0, 0).height, 190);
  EXPECT_EQ(ComputePanelPlacement(m, LayoutRect{0, 100, 800, 300}, false, 0, 0).y, 110);
}

TEST(PanelPlacement, NeverShrinksWhileShownOrMoving) {
  PanelMetricsRecord m = ComputePanelMetrics(96);
  LayoutRect smaller{0, 0, 1280, 600};
  PlacementRect kept = ComputePanelPlacement(m, smaller, true, 400, 780);
  EXPECT_EQ(kept.width, 400);
  EXPECT_EQ(kept.x, 880);
  EXPECT_EQ(kept.height, 590);  // raised to 780, then cut at the work-area bottom
  PlacementRect keptTall = ComputePanelPlacement(m, LayoutRect{0, 0, 1280, 1000}, true, 400, 700);
  EXPECT_EQ(keptTall.height, 980);  // a larger work area still grows it
  PlacementRect applied = ComputePanelPlacement(m, smaller, false, 400, 780);
  EXPECT_EQ(applied.width, 374);
  EXPECT_EQ(applied.height, 580);
}

TEST(TabStrip, CentredWithAMarginAtTheTop) {
  PanelMetricsRecord m = ComputePanelMetrics(96);
  EXPECT_EQ(TabStripHeight(m, 0), 34);
  EXPECT_EQ(TabStripTop(m, 780, 0), 373);
  EXPECT_EQ(TabStripHeight(m, 3), 34 + 3 * 94);
  EXPECT_EQ(TabStripTop(m, 780, 3), (780 - 316) / 2);
  EXPECT_EQ(TabStripTop(m, 300, 8), 10);  // taller than the window: kept at the margin
  EXPECT_EQ(TabTop(m, 780, 3, 2), 232 + 188);
}

TEST(TabStrip, ATallStripShrinksItsTabsToFitTheWindow) {
  struct Case {
    int n, H, dpi, tabHeight;
    bool fits;  // every tab and the "+" lie between the margins
  } cases[] = {
      {3, 780, 96, 88, true},    // room enough: unchanged
      {8, 780, 96, 84, true},    // 34 + 8 * 94 = 786 is over the 760 between the margins
      {9, 780, 96, 74, true},    // 1280 x 800: (760 - 34) / 9 = 80 per tab
      {9, 660, 96, 61, true},    // 1280 x 720 with a taskbar
      {9, 780, 120, 71, true},   // 120 dpi: (754 - 43) / 9 = 79, less the 8 px gap
      {9, 738, 144, 64, true},   // 1366 x 768 at 144 dpi: (708 - 51) / 9 = 73, less the 9 px gap
      {9, 760, 192, 64, true},   // 1280 x 800 at 192 dpi: 72 per tab, the gap shrinks to keep 64
      {9, 440, 192, 32, true},   // the least window at 192 dpi: 36 per tab, 4 px gaps
      {9, 300, 96, 25, true},    // a tiny work area: 27 per tab, 2 px gaps
      {1, 100, 96, 40, true},
  };
  for (const Case& c : cases) {
    PanelLayout l = StripLayout(c.n, c.H, c.dpi);
    l.m = FitTabStrip(l.m, c.H, c.n);
    EXPECT_EQ(l.m.TabHeight, c.tabHeight) << c.n << " tabs in " << c.H;
    int top = TabStripTop(l.m, c.H, c.n), bottom = top + TabStripHeight(l.m, c.n);
    EXPECT_GE(top, l.m.StripMargin) << c.n << " tabs in " << c.H;
    EXPECT_EQ(bottom <= c.H - l.m.StripMargin, c.fits) << c.n << " tabs in " << c.H;
    if (!c.fits) continue;
    // Every tab and the "+" are hit where they lie, and the edge handle sits on the strip's centre.
    int x = l.W - 10;
    for (int i = 0; i < c.n; ++i) {
      int t = TabTop(l.m, c.H, c.n, i);
      EXPECT_EQ(TabIndexAtPoint(l, x, t + l.m.TabHeight / 2), i) << i;
      EXPECT_EQ(TabIndexAtPoint(l, x, t + l.m.TabHeight), -1) << i;  // the gap below it
    }
    int plus = TabTop(l.m, c.H, c.n, c.n);
    EXPECT_EQ(TabIndexAtPoint(l, x, plus + l.m.AddButtonHeight - 1), -2);
    EXPECT_LE(plus + l.m.AddButtonHeight, c.H - l.m.StripMargin);
    EXPECT_EQ(EdgeHandleCentre(l.m, c.H, c.n), (top + bottom) / 2);
  }
}

TEST(TabStrip, TabIndexAtPoint) {
  PanelLayout l = StripLayout(3);
  int x = l.W - 10;
  int t0 = TabTop(l.m, l.H, 3, 0);
  struct Case {
    int x, y, want;
  } cases[] = {
      {x, t0, 0},           {x, t0 + 87, 0},      {x, t0 + 88, -1},  // gap after tab 0
      {x, t0 + 93, -1},     {x, t0 + 94, 1},      {x, t0 + 2 * 94 + 87, 2},
      {x, t0 + 3 * 94 - 1, -1},                                      // gap before the "+"
      {x, t0 + 3 * 94, -2}, {x, t0 + 3 * 94 + 33, -2}, {x, t0 + 3 * 94 + 34, -1},
      {x, t0 - 1, -1},      {l.W - 44, t0, 0},    {l.W - 45, t0, -1}, {l.W, t0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TabIndexAtPoint(l, c.x, c.y), c.want) << c.x << "," << c.y;
  PanelLayout none = StripLayout(0);
  int plus = TabTop(none.m, none.H, 0, 0);
  for (int y : {plus, plus + 10, plus + 33}) EXPECT_EQ(TabIndexAtPoint(none, x, y), -1);
}

TEST(PanelBody, HeightsFollowContentRoomAndSessionMaximum) {
  PanelMetricsRecord m = ComputePanelMetrics(96);
  EXPECT_EQ(DesiredPanelHeight(m, false, false, true, false, 0), 42 + 24 + 6 + 32 + 8);  // chips beside the box
  EXPECT_EQ(DesiredPanelHeight(m, false, false, true, true, 0), 42 + 26 + 24 + 6 + 32 + 8);  // below it
  EXPECT_EQ(DesiredPanelHeight(m, false, false, false, false, 5), 42 + 26 + 6 + 160 + 8);  // the box's row
  EXPECT_EQ(DesiredPanelHeight(m, false, true, false, false, 5), 42 + 26 + 6 + 160 + 8);
  EXPECT_EQ(DesiredPanelHeight(m, true, true, true, true, 2), 42 + 26 + 6 + 64 + 8);
  EXPECT_EQ(DesiredPanelHeight(m, false, false, false, false, 100000000), 2147483647);
  EXPECT_EQ(PanelMaxHeight(m, 780), 760);  // wherever the tab sits
  EXPECT_EQ(PanelMaxHeight(m, 100), 120);
  EXPECT_EQ(PanelHeightFor(2000, 670, 0), 670);
  EXPECT_EQ(PanelHeightFor(200, 670, 400), 400);  // shrinking content keeps the tallest height
  EXPECT_EQ(PanelHeightFor(200, 300, 400), 300);  // never taller than the room
  int top = 0, h = 0;
  BodyExtent(0.5, 101.7, 333.9, 50, 200, &top, &h);
  EXPECT_EQ(top, 101);
  EXPECT_EQ(h, 333);
  BodyExtent(0.02, 101.7, 333.9, 50, 200, &top, &h);
  EXPECT_EQ(top, 50);
  EXPECT_EQ(h, 200);
}

TEST(PanelBody, RowsAndRowParts) {
  PanelLayout l = OpenLayout(20);
  l.chipTab = true;
  int list = ListTopOffset(l, l.bodyTop);
  EXPECT_EQ(list, l.bodyTop + 42 + 24 + 2);
  EXPECT_EQ(VisibleRowCount(l, l.bodyTop, l.bodyHeight), (400 - 68 - 8) / 32);
  EXPECT_EQ(RowAtPoint(l, 100, list - 1), -1);
  EXPECT_EQ(RowAtPoint(l, 100, list), 0);
  EXPECT_EQ(RowAtPoint(l, 100, list + 32 * 3 + 5), 3);
  EXPECT_EQ(RowAtPoint(l, l.W - 44, list), -1);  // the strip
  l.scrollRow = 18;
  EXPECT_EQ(RowAtPoint(l, 100, list + 32), 19);
  EXPECT_EQ(RowAtPoint(l, 100, list + 64), -1);  // past the last entry
  l.scrollRow = 0;

  RowNameSpanTable spans;
  spans.begin = {60, 60};
  spans.end = {200, 60};
  l.nameSpans = &spans;
  int row = 7;
  EXPECT_EQ(RowPartAtPoint(l, 14, list, &row), 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(RowPartAtPoint(l, 45, list, &row), 0);
  EXPECT_EQ(RowPartAtPoint(l, 46, list, &row), 2);
  EXPECT_EQ(RowPartAtPoint(l, 60, list, &row), 1);
  EXPECT_EQ(RowPartAtPoint(l, 100, list + 32, &row), 2);  // an empty span
  EXPECT_EQ(RowPartAtPoint(l, 100, list - 5, &row), -1);
  EXPECT_EQ(row, -1);
  l.drawerReveal = -0.3;  // rows sit 22 px to the left: the icon area starts at -8
  EXPECT_EQ(RowPartAtPoint(l, 0, list, &row), 0);
  EXPECT_EQ(RowPartAtPoint(l, 24, list, &row), 2);
}

TEST(PanelBody, SearchBoxAndCornerButton) {
  PanelLayout l = OpenLayout(3);
  LayoutRect row = SubHeaderRowRect(l);
  EXPECT_EQ(row.left, 16);
  EXPECT_EQ(row.right, 374 - 44 - 16);
  EXPECT_EQ(row.bottom - row.top, 18);
  LayoutRect box = SearchBoxRect(l);
  EXPECT_EQ(box.right, row.right - 24);
  EXPECT_EQ(box.right - box.left, 20);
  l.searchBoxOpen = true;
  EXPECT_EQ(SearchBoxRect(l).right - SearchBoxRect(l).left, 120);
  EXPECT_EQ(SearchBoxIconRect(l).left, SearchBoxRect(l).left + 3);
  l.searchMode = 1;
  EXPECT_EQ(SearchBoxRect(l).left, 16);
  EXPECT_EQ(SearchBoxRect(l).right, row.right);
  l.scopeSet = true;
  EXPECT_EQ(SearchBoxRect(l).right, row.right - 24);
  LayoutRect corner = CornerButtonRect(l);
  int cx = corner.left + 5, cy = corner.top + 5;
  EXPECT_TRUE(IsPointOnContentSearchToggle(l, cx, cy));
  EXPECT_FALSE(IsPointOnOpenFolderButton(l, cx, cy));
  l.searchMode = 0;
  EXPECT_TRUE(IsPointOnOpenFolderButton(l, cx, cy));
  l.browseMode = true;
  EXPECT_TRUE(IsPointOnFullDiskSearchButton(l, cx, cy));
  EXPECT_FALSE(IsPointOnOpenFolderButton(l, cx, cy));
  l.drawerReveal = 0.5;  // not shown yet
  EXPECT_FALSE(IsPointOnFullDiskSearchButton(l, cx, cy));
}

TEST(PanelBody, BrowseToolbarStaysOutOfTheStrip) {
  PanelLayout l = OpenLayout(3);
  l.browseMode = true;
  int y = l.bodyTop + 42 + 4 + 2;
  struct Case {
    int x, want;
  } cases[] = {{16, 4}, {37, 4}, {38, 3}, {40, 2}, {64, 1}, {85, 1}, {120, 3}, {15, 0},
               {292, 3}, {374 - 44 - 16, 0},
               {374 - 30, 0},  // on the open tab in the strip: never "leave the browser"
               {374 - 17, 0}};
  for (const Case& c : cases) EXPECT_EQ(BrowseToolbarButtonAtPoint(l, c.x, y), c.want) << c.x;
  LayoutRect corner = CornerButtonRect(l);
  EXPECT_EQ(BrowseToolbarButtonAtPoint(l, corner.left + 2, y), 0);  // the full-disk button
  EXPECT_EQ(BrowseToolbarButtonAtPoint(l, 100, l.bodyTop + 42 + 26 - 2), 0);  // below the band
  EXPECT_FALSE(IsPointInSubHeader(l, 374 - 30, y));
}

TEST(PanelBody, BrowseToolbarButtonsScaleEachConstant) {
  // At 110 dpi 16 -> 18, 24 -> 28 and 22 -> 25: button k starts at 18 + 28k, so the back button spans
  // [74, 99), where scaling 16 + 48 would give 73.
  PanelLayout l = StripLayout(3, 780, 110);
  l.currentTab = 0;
  l.drawerReveal = 1;
  l.bodyTop = TabTop(l.m, l.H, l.tabCount, 0);
  l.bodyHeight = l.panelHeight = 400;
  l.browseMode = true;
  int y = l.bodyTop + l.m.HeaderHeight + Px(l.m, 4) + 2;
  struct Case {
    int x, want;
  } cases[] = {{18, 4}, {42, 4}, {43, 3}, {46, 2}, {70, 2}, {71, 3}, {73, 3}, {74, 1}, {98, 1}, {99, 3}};
  for (const Case& c : cases) EXPECT_EQ(BrowseToolbarButtonAtPoint(l, c.x, y), c.want) << c.x;
}

TEST(PanelBody, ChipsBreadcrumbsAndTheBody) {
  PanelLayout l = OpenLayout(3);
  std::vector<FacetChip> chips = {{10, 30, 0}, {40, 30, -3}, {70, 30, 5}};
  l.chips = &chips;
  int y = l.bodyTop + 42 + 3;
  EXPECT_EQ(FacetChipAtPoint(l, 10, y), 0);
  EXPECT_EQ(FacetChipAtPoint(l, 45, y + 21), -3);
  EXPECT_EQ(FacetChipAtPoint(l, 45, y + 22), -100);
  EXPECT_EQ(FacetChipAtPoint(l, 5, y), -100);
  l.quickView = true;
  EXPECT_EQ(FacetChipAtPoint(l, 75, y), -100);
  EXPECT_EQ(FacetChipAtPoint(l, 75, y + 26), 5);

  std::vector<BreadcrumbHit> crumbs = {{20, 50, L"C:\\", false}, {70, 40, L"C:\\a", false}};
  l.breadcrumbs = &crumbs;
  EXPECT_EQ(BreadcrumbItemAtPoint(l, 80, l.bodyTop + 5), -1);  // not browsing
  l.browseMode = true;
  EXPECT_EQ(BreadcrumbItemAtPoint(l, 80, l.bodyTop + 5), 1);
  EXPECT_EQ(BreadcrumbItemAtPoint(l, 80, l.bodyTop + 42), -1);
  l.searchMode = 2;
  EXPECT_EQ(BreadcrumbItemAtPoint(l, 80, l.bodyTop + 5), -1);

  EXPECT_TRUE(IsPointInDrawerBody(l, 0, l.bodyTop));
  EXPECT_FALSE(IsPointInDrawerBody(l, 330, l.bodyTop));
  EXPECT_FALSE(IsPointInDrawerBody(l, 10, l.bodyTop + 400));
  l.currentTab = -1;
  EXPECT_FALSE(IsPointInDrawerBody(l, 0, l.bodyTop));
}

TEST(PanelInput, DoubleClick) {
  ClickRecord last{1000, 50, 50};
  EXPECT_TRUE(IsDoubleClick(last, 1400, 500, 96, 55, 45));
  EXPECT_FALSE(IsDoubleClick(last, 1500, 500, 96, 50, 50));
  EXPECT_FALSE(IsDoubleClick(last, 1100, 500, 96, 56, 50));
  EXPECT_TRUE(IsDoubleClick(last, 1100, 500, 192, 60, 50));
  EXPECT_FALSE(IsDoubleClick(ClickRecord{}, 1, 500, 96, 0, 0));
  EXPECT_TRUE(IsDoubleClick(ClickRecord{0xFFFFFF00u, 0, 0}, 0x10, 500, 96, 0, 0));  // tick wrap
}

}  // namespace
