// The N sp rule, clamps, theme colours, blending and the common bar settings.
#include "tabsbar/bar_metrics.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/hub_text.h"

namespace {

TEST(BarMetrics, ScaleAndSp) {
  EXPECT_FLOAT_EQ(ScaleFromLogPixels(144, 1), 1.5f);
  EXPECT_FLOAT_EQ(ScaleFromLogPixels(48, 1), 0.5f);
  EXPECT_FLOAT_EQ(ScaleFromLogPixels(480, 1), 4.0f);
  EXPECT_FLOAT_EQ(ScaleFromLogPixels(0, 1.25f), 1.25f);
  EXPECT_EQ(ScaleSp(32, 1.5f), 48);
  EXPECT_EQ(ScaleSp(6, 1.5f), 9);
  EXPECT_EQ(ScaleSp(18, 1.5f), 27);
  EXPECT_EQ(ScaleSp(28, 1.5f), 42);
  EXPECT_EQ(ScaleSp(1, 1.25f), 1);
  EXPECT_EQ(ScaleSp(3, 1.5f), 5);  // halves up
}

TEST(BarMetrics, SpOfUnclampedRegistryValuesSaturates) {
  struct Case {
    int value;
    float scale;
    int want;
  } cases[] = {
      {INT_MAX, 1.0f, kBarPixelLimit},  {INT_MAX, 4.0f, kBarPixelLimit}, {INT_MIN, 4.0f, -kBarPixelLimit},
      {INT_MIN, 0.5f, -kBarPixelLimit}, {-1, 1.0f, 0},                   {-3, 1.5f, -4},
      {kBarPixelLimit, 1.0f, kBarPixelLimit}, {1 << 27, 1.5f, 201326592}, {240, 4.0f, 960},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleSp(c.value, c.scale), c.want) << c.value << " x" << c.scale;
}

TEST(BarMetrics, ClampsAgreeWithTheSettingsPage) {
  struct Case {
    uint32_t stored;
    int want;
  } cases[] = {{10, 20}, {100, 64}, {0xFFFFFFFFu, 64}, {20, 20}, {64, 64}, {41, 41}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClampBarTabHeight(c.stored), c.want);
    EXPECT_EQ(static_cast<int>(ClampTabHeightUnsigned(c.stored)), c.want);
  }
  EXPECT_EQ(ClampRevealEdge(0), 1);
  EXPECT_EQ(ClampRevealEdge(50), 12);
  EXPECT_EQ(ClampRevealEdge(5), 5);
}

// MaxTab, MinTab, Pad and HotGrow as stored DWORDs: values near 2^31 and negative ones keep a usable bar.
TEST(BarMetrics, TabWidthPadAndHotGrowAreClamped) {
  struct Case {
    uint32_t stored;
    int tab, pad, grow;
  } cases[] = {
      {0, 80, 0, 0},           {6, 80, 6, 6},          {79, 80, 64, 64},        {110, 110, 64, 64},
      {240, 240, 64, 64},      {640, 640, 64, 64},     {641, 640, 64, 64},      {0x7FFFFFFFu, 640, 64, 64},
      {0x80000000u, 640, 64, 64}, {0xFFFFFFFFu, 640, 64, 64}, {64, 80, 64, 64}, {65, 80, 64, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampTabWidthSetting(c.stored), c.tab) << c.stored;
    EXPECT_EQ(ClampPadSetting(c.stored), c.pad) << c.stored;
    EXPECT_EQ(ClampHotGrowSetting(c.stored), c.grow) << c.stored;
  }
}

TEST(BarMetrics, LightAndDarkThemes) {
  EXPECT_TRUE(IsLightBarColor(0xFFFFFF));
  EXPECT_FALSE(IsLightBarColor(0xFF0000));
  EXPECT_TRUE(IsLightBarColor(0x808080));
  EXPECT_FALSE(IsLightBarColor(0x7F7F7F));
  EXPECT_EQ(ThemeColorsFor(0xF8EBDF).text, 0x1B1B1Bu);
  EXPECT_EQ(ThemeColorsFor(0x202020).arrow, 0xC4BEBEu);
}

TEST(BarMetrics, BlendTruncatesEachTerm) {
  EXPECT_EQ(BlendBarColor(0x0000FF, 0x000000, 50), 0x00007Fu);
  EXPECT_EQ(BlendBarColor(0xFFFFFF, 0x000000, 100), 0xFFFFFFu);
  EXPECT_EQ(BlendBarColor(0x010101, 0x010101, 50), 0x000000u);  // 0 + 0 per channel
}

TEST(HubText, TabsBarSettingsAndPaths) {
  TabsBarSettings d = MakeTabsBarSettings(false, 0, false, 0, false, 0);
  EXPECT_FALSE(d.bottom);
  EXPECT_TRUE(d.autoHide);
  EXPECT_EQ(d.tabHeight, 32);
  TabsBarSettings s = MakeTabsBarSettings(true, 5, true, 0, true, 0xFFFFFFFFu);
  EXPECT_TRUE(s.bottom);
  EXPECT_FALSE(s.autoHide);
  EXPECT_EQ(s.tabHeight, 64);
  EXPECT_EQ(ExeFolderOf(L"C:\\a\\b.exe"), L"C:\\a");
  EXPECT_EQ(ExeFolderOf(L"C:/a/b.exe"), L"C:/a");
  EXPECT_EQ(ExeFolderOf(L"b.exe"), L".");
  EXPECT_EQ(RunEntryText(L"C:\\p", L"Lumvex"), L"\"C:\\p\\Lumvex.exe\"");
  EXPECT_TRUE(HubLogNeedsRotation(4194304, 0));
  EXPECT_FALSE(HubLogNeedsRotation(4194303, 0));
  EXPECT_TRUE(HubLogNeedsRotation(0, 1));
}

}  // namespace
