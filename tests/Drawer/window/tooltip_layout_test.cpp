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

}  // namespace
