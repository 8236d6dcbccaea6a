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
// bottom); in each box the label font goes first, the smaller one only where the label font cannot
// show even the shortest cut; a tab too short for that cut above a badge drops the badge. Here the
// label font is 10 px a code unit and the smaller one 8.
TEST(TabName, LaidOutAboveTheBadgeInTheLabelFontWhereItFits) {
  const PanelMetricsRecord m = ComputePanelMetrics(96);
  auto measure = [](const std::wstring& t) { return 10.0f * static_cast<float>(t.size()); };
  auto small = [](const std::wstring& t) { return 8.0f * static_cast<float>(t.size()); };
  struct Case {
    float h;
    const wchar_t* name;
    size_t least;
    bool counted;
    const wchar_t* shown;
    bool isSmall;
    float centre, room;
    bool badge;
  } cases[] = {
      {88, L"Documents", 1, true, L"Docum\u2026", false, 33, 66, true},  // 90 px: cut above the badge
      {88, L"Inbox", 1, true, L"Inbox", false, 33, 66, true},
      {88, L"", 1, true, L"", false, 33, 66, true},
      {88, L"Documents", 1, false, L"Docume\u2026", false, 39, 78, false},
      {88, L"Documents", 7, true, L"Documen\u2026", true, 33, 66, true},  // the cut keeps 7 units
      {88, L"Documents", 9, true, L"Documents", true, 39, 78, false},  // no cut reads apart: whole, smaller
      {40, L"Documents", 1, true, L"D\u2026", true, 9, 18, true},
      {40, L"Documents", 2, true, L"Do\u2026", false, 15, 30, false},  // not above the badge: it goes
      {30, L"Documents", 1, true, L"D\u2026", false, 10, 20, false},
      {20, L"Documents", 1, false, L"D\u2026", true, 5, 16, false},  // nothing fits: drawn whole, smaller
      {15, L"Documents", 3, true, L"Doc\u2026", true, 2.5f, 32, false},
  };
  for (const Case& c : cases) {
    TabLabels t = LayOutTabLabels(m, c.h, c.name, c.least, c.counted, measure, small);
    const std::string what = std::to_string(static_cast<int>(c.h)) + (c.counted ? " counted " : " ") + std::to_string(c.least);
    EXPECT_EQ(t.name, c.shown) << what;
    EXPECT_EQ(t.small, c.isSmall) << what;
    EXPECT_EQ(t.cut, std::wstring(c.shown) != c.name) << what;
    EXPECT_FLOAT_EQ(t.centre, c.centre) << what;
    EXPECT_FLOAT_EQ(t.room, c.room) << what;
    EXPECT_EQ(t.badge, c.badge) << what;
    if (t.badge) {
      EXPECT_LE(t.centre + t.room / 2, c.h - 22) << what;  // the name's box ends where the badge's starts
    }
  }
  // At 192 dpi every length doubles.
  TabLabels big = LayOutTabLabels(ComputePanelMetrics(192), 176, L"Documents", 1, true, measure, small);
  EXPECT_FLOAT_EQ(big.room, 132);
  EXPECT_EQ(big.name, L"Documents");
}

TEST(TabName, DistinctPrefixes) {
  struct Case {
    std::vector<std::wstring> names;
    std::vector<size_t> want;
  } cases[] = {
      {{L"Inbox", L"Images", L"Other"}, {2, 2, 1}},
      {{L"Audio & video", L"Archives"}, {2, 2}},
      {{L"\u6587\u6863", L"\u6587\u4ef6\u5939"}, {2, 2}},
      {{L"Doc", L"Docs", L""}, {3, 4, 0}},  // a name inside another: whole
      {{L"Same", L"Same", L"Sa"}, {3, 3, 2}},  // twins are cut as if alone
      {{L"a\xD83D\xDE00x", L"a\xD83D\xDE01y"}, {3, 3}},  // never half a surrogate pair
      {{L"Solo"}, {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(DistinctPrefixLengths(c.names), c.want);
}

// Nine drawers on a 1280 x 800 work area, in English and Chinese, at each dpi, measured as a UI font
// draws them (a CJK character and "…" a whole em, a Latin letter about half): every name shows whole
// or cut with "…", and no two tabs read the same.
TEST(TabName, NineDrawersReadApartAtEveryDpi) {
  auto em = [](float size) {
    return [size](const std::wstring& t) {
      float w = 0;
      for (wchar_t c : t) w += (c >= 0x2E80 || c == 0x2026) ? size : (c == L' ' ? 0.3f : 0.62f) * size;
      return w;
    };
  };
  const std::vector<std::wstring> english = {L"Inbox",    L"Documents", L"Images",  L"Audio & video", L"Archives",
                                             L"Programs", L"Shortcuts", L"Folders", L"Other"};
  const std::vector<std::wstring> chinese = {L"\u6536\u4ef6\u7bb1", L"\u6587\u6863", L"\u56fe\u7247",
                                             L"\u97f3\u89c6\u9891", L"\u538b\u7f29\u5305", L"\u5e94\u7528",
                                             L"\u5feb\u6377\u65b9\u5f0f", L"\u6587\u4ef6\u5939", L"\u5176\u4ed6"};
  for (int dpi : {96, 144, 192}) {
    const PanelMetricsRecord m = FitTabStrip(ComputePanelMetrics(dpi), 780, 9);
    for (const std::vector<std::wstring>* names : {&english, &chinese}) {
      const std::vector<size_t> least = DistinctPrefixLengths(*names);
      std::vector<std::wstring> shown;
      for (size_t i = 0; i < names->size(); ++i) {
        const std::wstring& name = (*names)[i];
        TabLabels t = LayOutTabLabels(m, static_cast<float>(m.TabHeight), name, least[i], true,
                                      em(static_cast<float>(Px(m, 13))), em(static_cast<float>(Px(m, 11))));
        const std::string what = std::to_string(dpi) + " dpi, tab " + std::to_string(i);
        if (t.name != name) {
          ASSERT_GE(t.name.size(), 2u) << what;
          EXPECT_EQ(t.name.back(), L'\u2026') << what;
          EXPECT_EQ(name.compare(0, t.name.size() - 1, t.name, 0, t.name.size() - 1), 0) << what;
          EXPECT_TRUE(t.cut) << what;
        }
        // The name stays on its tab; the shortest cut of a long CJK name may reach into the gaps.
        EXPECT_LE(t.room, static_cast<float>(m.TabHeight + m.TabGap)) << what;
        if (dpi == 96) EXPECT_TRUE(t.badge) << what;
        shown.push_back(t.name);
      }
      for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) EXPECT_NE(shown[i], shown[j]) << dpi << " dpi, tabs " << i << ", " << j;
      }
    }
  }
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
  EXPECT_EQ(InputCatcherRects(l, 0.01, 0, 0, 0).size(), 1u);  // the edge column of the hidden strip
  std::vector<LayoutRect> strip = InputCatcherRects(l, 0.5, 0, 0, 0);
  ASSERT_EQ(strip.size(), 1u);
  int top = TabStripTop(l.m, 780, 2);
  EXPECT_EQ(strip[0].left, 374 - 50);
  EXPECT_EQ(strip[0].right, 374);
  EXPECT_EQ(strip[0].top, top - 10);
  EXPECT_EQ(strip[0].bottom, top + TabStripHeight(l.m, 2) + 10);
  EXPECT_EQ(InputCatcherRects(l, 0, 1, 100, 300).size(), 1u);  // the edge alone: no tab open
  l.currentTab = 1;
  l.bodyTop = 200;
  l.bodyHeight = 250;
  l.drawerReveal = 0.02;  // the animated rect is not valid yet: the tab's place
  std::vector<LayoutRect> body = InputCatcherRects(l, 0, 0.05, 99.6, 300.4);
  ASSERT_EQ(body.size(), 2u);  // after the edge column
  EXPECT_EQ(body[1].top, 190);
  EXPECT_EQ(body[1].bottom, 190 + 270);
  EXPECT_EQ(body[1].left, -10);
  EXPECT_EQ(body[1].right, -10 + 374 - 44 + 20);
  l.drawerReveal = 0.5;
  body = InputCatcherRects(l, 0, 0.5, 99.6, 300.4);
  EXPECT_EQ(body[1].top, 90);
  EXPECT_EQ(body[1].bottom, 90 + 300 + 20);
}

// With the strip hidden the last column answers over the whole strip (and the handle), at every dpi
// and tab count, while the rest of the window lets the pointer through.
TEST(InputCatchers, HiddenStripAnswersAtTheLastColumn) {
  auto taken = [](const std::vector<LayoutRect>& rects, int x, int y) {
    for (const LayoutRect& r : rects) {
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
  };
  for (int dpi : {96, 144, 192}) {
    for (int tabs : {0, 1, 3, 9, 20}) {
      PanelLayout l;
      l.m = ComputePanelMetrics(dpi);
      l.W = l.m.BodyWidth + l.m.StripWidth;
      l.H = 780;
      l.tabCount = tabs;
      const std::string what = std::to_string(dpi) + " dpi, " + std::to_string(tabs) + " tabs";
      std::vector<LayoutRect> rects = InputCatcherRects(l, 0, 0, 0, 0);
      int top = std::max(0, TabStripTop(l.m, l.H, tabs));
      int bottom = std::min(l.H, TabStripTop(l.m, l.H, tabs) + TabStripHeight(l.m, tabs));
      int centre = EdgeHandleCentre(l.m, l.H, tabs);
      for (int y : {top, (top + bottom) / 2, bottom - 1, centre - Px(l.m, 52), centre + Px(l.m, 52) - 1}) {
        for (int x : {l.W - 1, l.W - 4, l.W - Px(l.m, 15)}) EXPECT_TRUE(taken(rects, x, y)) << what << " x " << x << " y " << y;
        EXPECT_FALSE(taken(rects, l.W - Px(l.m, 15) - 1, y)) << what << " y " << y;
      }
      for (const LayoutRect& r : rects) {
        EXPECT_GE(r.top, 0) << what;
        EXPECT_LE(r.bottom, l.H) << what;
      }
      EXPECT_FALSE(taken(rects, l.W - 1, std::min(top, centre - Px(l.m, 52)) - Px(l.m, 11))) << what;
      // Once the strip is coming out its own catcher takes the edge.
      for (int y : {top, bottom - 1}) EXPECT_TRUE(taken(InputCatcherRects(l, 0.5, 0, 0, 0), l.W - 1, y)) << what;
    }
  }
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
