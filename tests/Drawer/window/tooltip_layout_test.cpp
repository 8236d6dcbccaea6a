// Where the tooltip goes.
#include <gtest/gtest.h>

#include "Drawer/window/tooltip_layout.h"

namespace {

LayoutRect Work(int w, int h) {
  LayoutRect r;
  r.right = w;
  r.bottom = h;
  return r;
}

TEST(TooltipLayout, UsableWidthAndPlacementInsideTheWorkArea) {
  EXPECT_EQ(TooltipUsableWidth(1920, 96), 420);
  EXPECT_EQ(TooltipUsableWidth(1920, 192), 840);
  EXPECT_EQ(TooltipUsableWidth(300, 96), 276);
  EXPECT_EQ(TooltipUsableWidth(50, 96), 80);
  int x = 0, y = 0;
  PlaceTooltip(Work(1280, 800), 100, 100, 200, 30, 96, &x, &y);
  EXPECT_EQ(x, 114);
  EXPECT_EQ(y, 122);
  // Near the bottom-right corner: left of and above the pointer, never outside.
  PlaceTooltip(Work(1280, 800), 1270, 790, 200, 30, 96, &x, &y);
  EXPECT_EQ(x, 1280 - 4 - 200);
  EXPECT_EQ(y, 790 - 30 - 6);
  PlaceTooltip(Work(1280, 800), 0, 10, 2000, 900, 96, &x, &y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 4);
}

// Kept off the open peek: above it, else below it, else left of it, inside the work area; false
// where none of them holds it.
TEST(TooltipLayout, KeptOffThePeek) {
  LayoutRect peek;
  peek.left = 960;
  peek.top = 300;
  peek.right = 1220;
  peek.bottom = 480;
  struct Case {
    int px, py, width, height;
    LayoutRect avoid;
    int x, y;
    bool clear = true;
  } cases[] = {
      {940, 310, 200, 30, peek, 954, 300 - 6 - 30},   // covering it: above it
      {940, 310, 200, 30, LayoutRect(), 954, 332},    // no peek: as placed
      {400, 310, 200, 30, peek, 414, 332},            // clear of it: as placed
      {940, 20, 200, 30, {960, 20, 1220, 480}, 954, 486},  // no room above: below it
      {940, 20, 200, 30, {960, 20, 1220, 790}, 960 - 6 - 200, 42},  // nor below: left of it
      {940, 20, 200, 30, {0, 20, 1220, 790}, 954, 42, false},  // nowhere: as placed
      // A row's tooltip below the pointer, the peek then opened under the row: moved above the card.
      {1000, 200, 300, 30, {700, 230, 1100, 500}, 976, 230 - 6 - 30},
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    EXPECT_EQ(PlaceTooltipBeside(Work(1280, 800), c.avoid, c.px, c.py, c.width, c.height, 96, &x, &y), c.clear)
        << c.px << "," << c.py;
    EXPECT_EQ(x, c.x) << c.px << "," << c.py << " " << c.avoid.top;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py << " " << c.avoid.top;
  }
}

}  // namespace
