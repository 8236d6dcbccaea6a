// Colour rules, badge texts, the edge handle, input catchers and the tab outline.
#include <gtest/gtest.h>

#include "Drawer/window/color_rules.h"
#include "Drawer/window/strip_geometry.h"

namespace {

TEST(ColorRules, BlendColorRoundsTowardZero) {
  struct Case {
    uint32_t a, b;
    int pct;
    uint32_t want;
  } cases[] = {{0xFFFFFF, 0, 30, 0xB3B3B3},       {0x000000, 0xFFFFFF, 50, 0x7F7F7F},
               {0x123456, 0xABCDEF, 0, 0x123456}, {0x123456, 0xABCDEF, 100, 0xABCDEF},
               {0x0000FF, 0x00FF00, 50, 0x007F80}, {0xA89B94, 0xFFFFFF, 82, 0xEFEDEB}};
  for (const Case& c : cases) EXPECT_EQ(BlendColor(c.a, c.b, c.pct), c.want) << std::hex << c.a << " " << c.b;
  for (uint32_t x : {0u, 0x010203u, 0xFFFFFFu, 0x80FF00u}) EXPECT_EQ(BlendColor(x, 0x5A44C7, 0), x);
}

TEST(ColorRules, ArgbAndAccentColours) {
  EXPECT_EQ(ToArgb(0x0078D4, 0x80), 0x80D47800u);
  EXPECT_EQ(ToArgb(0xFFFFFF, 1), 0x01FFFFFFu);
  uint32_t saved = WallpaperAccent;
  WallpaperAccent = 0xA89B94;
  EXPECT_EQ(LightenAccent(), 0xC2B9B4u);  // c + (255 - c) * 3 / 10
  EXPECT_EQ(ShadowColor(), BlendColor(0xA89B94, 0, 34));
  WallpaperAccent = saved;
}

TEST(ColorRules, WallpaperSamplingAndAverage) {
  EXPECT_EQ(WallpaperSampleStep(10), 1);
  EXPECT_EQ(WallpaperSampleStep(30), 1);
  EXPECT_EQ(WallpaperSampleStep(1000), 41);
  EXPECT_EQ(WallpaperSampleStep(48), 2);
  uint32_t accent = WallpaperAccent, tint = WallpaperTint;
  SetAccentFromSums(1, 2, 3, 0);  // nothing read: unchanged
  EXPECT_EQ(WallpaperAccent, accent);
  SetAccentFromSums(3 * 200, 3 * 100, 3 * 50, 3);
  EXPECT_EQ(WallpaperAccent, 0x3264C8u);
  EXPECT_EQ(WallpaperTint, BlendColor(0x3264C8, 0xFFFFFF, 82));
  WallpaperAccent = accent;
  WallpaperTint = tint;
}

TEST(TabBadge, CompactNumbers) {
  struct Case {
    uint32_t n;
    const wchar_t* want;
  } cases[] = {{1, L"1"},           {999, L"999"},         {1000, L"1k"},         {1049, L"1k"},
               {1050, L"1.1k"},     {1449, L"1.4k"},       {1950, L"2k"},         {99949, L"99.9k"},
               {99950, L"100k"},    {999499, L"999k"},     {999500, L"1.0M"},     {1000000, L"1.0M"},
               {1250000, L"1.3M"},  {9949999, L"9.9M"},    {9950000, L"10M"},     {4294967295u, L"4295M"}};
  for (const Case& c : cases) EXPECT_EQ(FormatCountBadge(c.n), c.want) << c.n;
}

// Every code unit 10 px wide, "…" too: the widths of the cases are easy to follow.
TEST(TabName, TrimmedAtAWordWithAnEllipsis) {
  int asked = 0;
  auto measure = [&](const std::wstring& t) {
    ++asked;
    return 10.0f * static_cast<float>(t.size());
  };
  struct Case {
    const wchar_t* text;
    float room;
    const wchar_t* want;
  } cases[] = {
      {L"", 0, L""},
      {L"Inbox", 50, L"Inbox"},                  // fits exactly
      {L"Inbox", 49, L"Inb\u2026"},              // one word: cut by characters
      {L"Music & Audio", 80, L"Music &\u2026"},  // the most whole words
      {L"Music & Audio", 79, L"Music\u2026"},
      {L"Music & Audio", 59, L"Musi\u2026"},  // not even a word: characters
      {L"ab  cd", 45, L"ab\u2026"},              // blanks before the cut are dropped
      {L"\u97f3\u4e50\u4e0e\u89c6\u9891", 45, L"\u97f3\u4e50\u4e0e\u2026"},
      {L"Documents", 5, L"\u2026"},              // nothing fits: the ellipsis alone
  };
  for (const Case& c : cases) EXPECT_EQ(TrimWithEllipsis(c.text, c.room, measure), c.want) << c.room;
  // Never half a surrogate pair (written as UTF-16 units, as on Windows).
  const std::wstring pair = {L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b', L'c'};
  EXPECT_EQ(TrimWithEllipsis(pair, 30, measure), L"a\u2026");
  EXPECT_EQ(TrimWithEllipsis(pair, 40, measure), pair.substr(0, 3) + L"\u2026");
  // A long name is measured a few times, not once per character.
  asked = 0;
  EXPECT_EQ(TrimWithEllipsis(std::wstring(4000, L'x'), 95, measure), L"xxxxxxxx\u2026");
  EXPECT_LE(asked, 16);
}

// With a count the name takes the room above the badge (whose box starts 22 px above the tab's
// bottom); a tab too short for even the first letter there drops the badge; names are cut down to a
// first letter alone.
TEST(TabName, LaidOutAboveTheBadgeDownToAFirstLetter) {
  const PanelMetricsRecord m = ComputePanelMetrics(96);
  auto measure = [](const std::wstring& t) { return 10.0f * static_cast<float>(t.size()); };
  struct Case {
    float h;
    const wchar_t* name;
    bool counted;
    const wchar_t* shown;
    float centre, room;
    bool badge;
  } cases[] = {
      {88, L"Documents", true, L"Docum\u2026", 33, 66, true},  // 90 px: cut above the badge
      {88, L"Inbox", true, L"Inbox", 33, 66, true},
      {88, L"", true, L"", 33, 66, true},
      {88, L"Documents", false, L"Docume\u2026", 39, 78, false},
      {40, L"Documents", true, L"D", 9, 18, true},              // no room for "D…": the letter alone
      {30, L"Documents", true, L"D\u2026", 10, 20, false},     // not even "D" above a badge
      {20, L"Documents", false, L"D", 5, 10, false},
      {15, L"Documents", true, L"D", 2.5f, 10, false},          // the letter is drawn whole
  };
  for (const Case& c : cases) {
    TabLabels t = LayOutTabLabels(m, c.h, c.name, c.counted, measure);
    const std::string what = std::to_string(static_cast<int>(c.h)) + (c.counted ? " counted" : "");
    EXPECT_EQ(t.name, c.shown) << what;
    EXPECT_FLOAT_EQ(t.centre, c.centre) << what;
    EXPECT_FLOAT_EQ(t.room, c.room) << what;
    EXPECT_EQ(t.badge, c.badge) << what;
    if (t.badge) {
      EXPECT_LE(t.centre + t.room / 2, c.h - 22) << what;  // the name's box ends where the badge's starts
    }
  }
  // At 192 dpi every length doubles.
  TabLabels big = LayOutTabLabels(ComputePanelMetrics(192), 176, L"Documents", true, measure);
  EXPECT_FLOAT_EQ(big.room, 132);
  EXPECT_EQ(big.name, L"Documents");
}

TEST(EdgeHandle, CentreKeptAwayFromTheEdges) {
  PanelMetricsRecord m = ComputePanelMetrics(96);
  EXPECT_EQ(EdgeHandleCentre(m, 780, 3), 232 + 158);
  EXPECT_EQ(EdgeHandleCentre(m, 780, 20), 780 - 64);  // the strip overflows: clamped to H - 64
  EXPECT_EQ(EdgeHandleCentre(m, 200, 0), 100);
  EXPECT_EQ(EdgeHandleCentre(m, 130, 3), 66);  // clamp to [64, 66]
  for (int H : {0, 1, 60, 100, 127}) EXPECT_EQ(EdgeHandleCentre(m, H, 3), H / 2) << H;  // too low for the clamp
}

TEST(InputCatchers, StripAndBodyAreas) {
  PanelLayout l;
  l.m = ComputePanelMetrics(96);
  l.W = 374;
  l.H = 780;
  l.tabCount = 2;
  EXPECT_TRUE(InputCatcherRects(l, 0.01, 0, 0, 0).empty());
  std::vector<LayoutRect> strip = InputCatcherRects(l, 0.5, 0, 0, 0);
  ASSERT_EQ(strip.size(), 1u);
  int top = TabStripTop(l.m, 780, 2);
  EXPECT_EQ(strip[0].left, 374 - 50);
  EXPECT_EQ(strip[0].right, 374);
  EXPECT_EQ(strip[0].top, top - 10);
  EXPECT_EQ(strip[0].bottom, top + TabStripHeight(l.m, 2) + 10);
  EXPECT_EQ(InputCatcherRects(l, 0, 1, 100, 300).size(), 0u);  // no tab open
  l.currentTab = 1;
  l.bodyTop = 200;
  l.bodyHeight = 250;
  l.drawerReveal = 0.02;  // the animated rect is not valid yet: the tab's place
  std::vector<LayoutRect> body = InputCatcherRects(l, 0, 0.05, 99.6, 300.4);
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body[0].top, 190);
  EXPECT_EQ(body[0].bottom, 190 + 270);
  EXPECT_EQ(body[0].left, -10);
  EXPECT_EQ(body[0].right, -10 + 374 - 44 + 20);
  l.drawerReveal = 0.5;
  body = InputCatcherRects(l, 0, 0.5, 99.6, 300.4);
  EXPECT_EQ(body[0].top, 90);
  EXPECT_EQ(body[0].bottom, 90 + 300 + 20);
}

TEST(TabShape, FlaresIntoTheEdge) {
  std::vector<ShapeSegment> s = TabShapeSegments(10, 20, 29, 88, 3, 4);
  ASSERT_EQ(s.size(), 8u);
  float minY = 1e9f, maxY = -1e9f, maxX = -1e9f, minX = 1e9f;
  for (const ShapeSegment& seg : s) {
    for (int k = 0; k < (seg.curve ? 4 : 2); ++k) {
      minY = std::min(minY, seg.p[k].y);
      maxY = std::max(maxY, seg.p[k].y);
      minX = std::min(minX, seg.p[k].x);
      maxX = std::max(maxX, seg.p[k].x);
    }
  }
  EXPECT_FLOAT_EQ(minY, 16);
  EXPECT_FLOAT_EQ(maxY, 112);
  EXPECT_FLOAT_EQ(minX, 10);
  EXPECT_FLOAT_EQ(maxX, 39);
  // A closed figure: each segment starts where the last one ended.
  for (size_t i = 0; i < s.size(); ++i) {
    const ShapeSegment& a = s[i];
    const ShapeSegment& b = s[(i + 1) % s.size()];
    ShapePoint end = a.p[a.curve ? 3 : 1];
    EXPECT_FLOAT_EQ(end.x, b.p[0].x);
    EXPECT_FLOAT_EQ(end.y, b.p[0].y);
  }
  EXPECT_EQ(TabShapeSegments(0, 0, 10, 10, 3, 0).size(), 6u);  // square right corners
  std::vector<ShapeSegment> narrow = TabShapeSegments(0, 0, 4, 10, 30, 0);  // left radius kept to w / 2
  EXPECT_FLOAT_EQ(narrow[0].p[0].x, 2);
}

}  // namespace
