// The preview card's arithmetic and the caption rule.
#include "tabsbar/bar_preview_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(BarPreviewRules, CardHeightForWideTallAndUnknownWindows) {
  const int inner = 234, strip = 30, border = 1;
  struct Case {
    int w, h, card;
  } cases[] = {
      {1920, 1080, 132 + 32},  // 234 × 1080 / 1920 + 0.5 = 132.1
      {1920, 200, 80 + 32},    // very wide: at least 80
      {400, 1200, 220 + 32},   // tall: at most 220
      {0, 100, 96 + 32},       // unknown size: 96
  };
  for (const Case& c : cases) {
    int content = ContentHeightFor(inner, c.w, c.h);
    if (content < 0) content = 96;
    EXPECT_EQ(CardHeight(content, 80, 220, strip, border), c.card) << c.w << "x" << c.h;
  }
  EXPECT_EQ(ContentHeightFor(inner, 100, -1), -1);
}

TEST(BarPreviewRules, CardStaysFourPixelsInsideTheEdges) {
  EXPECT_EQ(ClampCardX(-50, 236, 0, 1280), 4);
  EXPECT_EQ(ClampCardX(3, 236, 0, 1280), 4);
  EXPECT_EQ(ClampCardX(5, 236, 0, 1280), 5);
  EXPECT_EQ(ClampCardX(1100, 236, 0, 1280), 1040);
  EXPECT_EQ(ClampCardX(1040, 236, 0, 1280), 1040);
  EXPECT_EQ(ClampCardX(1300, 236, 1280, 2560), 1300);  // second monitor
  EXPECT_EQ(ClampCardY(-130, 128, 0, 800), 4);         // above a top-of-screen bottom bar
  EXPECT_EQ(ClampCardY(34, 128, 0, 800), 34);
  EXPECT_EQ(ClampCardY(700, 128, 0, 800), 668);
}

// The caption tip starts at the card's text but stays inside the work area, at 192 dpi as at 96.
TEST(BarPreviewRules, CaptionTipStaysInsideTheWorkArea) {
  struct Case {
    int x, width, left, right;
    TipSpan span;
  };
  const Case cases[] = {
      {1058, 200, 0, 1280, {1058, 200}},    // fits
      {1058, 230, 0, 1280, {1046, 230}},    // would run past the edge
      {2116, 460, 0, 2560, {2096, 460}},    // the same at 192 dpi on a 2560-px screen
      {30, 1500, 0, 1280, {4, 1272}},       // wider than the screen: cut to it
      {1300, 300, 1280, 2560, {1300, 300}}, // second monitor
      {2500, 300, 1280, 2560, {2256, 300}},
  };
  for (const Case& c : cases) {
    TipSpan s = ClampTipSpan(c.x, c.width, c.left, c.right);
    EXPECT_EQ(s.x, c.span.x) << c.x << " " << c.width;
    EXPECT_EQ(s.width, c.span.width) << c.x << " " << c.width;
  }
}

TEST(BarPreviewRules, GrowInEndsExactlyOnTheTarget) {
  TabRect target = {100, 40, 336, 168};
  int lastWidth = 0, lastAlpha = -1;
  for (int n = 1; n <= 8; ++n) {
    GrowFrame f = GrowInFrame(target, n);
    int w = f.rect.right - f.rect.left;
    EXPECT_GE(w, lastWidth) << n;
    EXPECT_LE(w, 236) << n;
    EXPECT_GT(f.alpha, lastAlpha) << n;
    EXPECT_NEAR((f.rect.left + f.rect.right) / 2.0, 218, 1.0) << n;  // centred
    lastWidth = w;
    lastAlpha = f.alpha;
  }
  EXPECT_EQ(GrowInFrame(target, 1).rect.right - GrowInFrame(target, 1).rect.left, 221);
  EXPECT_EQ(GrowInFrame(target, 1).alpha, 53);
  GrowFrame last = GrowInFrame(target, 9);
  EXPECT_EQ(last.rect.left, 100);
  EXPECT_EQ(last.rect.bottom, 168);
  EXPECT_EQ(last.alpha, 255);
}

TEST(BarPreviewRules, GlideNeverOvershootsAndEndsAtRest) {
  struct Case {
    double from, to, speed;
  } cases[] = {{0, 100, 0}, {0, 100, 5000}, {0, 100, -5000}, {400, 100, 0}, {400, 100, -9000}, {400, 100, 800}};
  for (const Case& c : cases) {
    double lo = std::min(c.from, c.to), hi = std::max(c.from, c.to), previous = c.from;
    for (int i = 0; i <= 34; ++i) {
      GlideAxis a = GlideAxisAt(c.from, c.to, c.speed, i / 34.0);
      EXPECT_GE(a.pos, lo - 1e-9) << c.from << "->" << c.to << " v" << c.speed << " t" << i;
      EXPECT_LE(a.pos, hi + 1e-9) << c.from << "->" << c.to << " v" << c.speed << " t" << i;
      if (c.to > c.from) EXPECT_GE(a.pos, previous - 1e-9);
      else EXPECT_LE(a.pos, previous + 1e-9);
      previous = a.pos;
    }
    GlideAxis end = GlideAxisAt(c.from, c.to, c.speed, 1.0);
    EXPECT_EQ(end.pos, c.to);
    EXPECT_EQ(end.vel, 0.0);
  }
  // A glide restarted at speed keeps moving at once; one started at rest begins slowly.
  EXPECT_GT(GlideAxisAt(0, 100, 5000, 0.05).pos, GlideAxisAt(0, 100, 0, 0.05).pos);
  EXPECT_DOUBLE_EQ(GlideAxisAt(0, 100, 0, 0.5).pos, 50.0);
}

TEST(BarPreviewRules, CaptureScalesTheLongerSideTo768AndCropsWhenItFits) {
  struct Case {
    int cw, ch, w, h;
  } cases[] = {{1920, 1080, 768, 432}, {1080, 1920, 432, 768}, {500, 300, 500, 300}, {768, 768, 768, 768},
               {1000, 1000, 768, 768}, {769, 10, 768, 10},     {3, 5000, 0, 768}};
  for (const Case& c : cases) {
    CaptureSize s = CaptureTargetSize(c.cw, c.ch);
    EXPECT_EQ(s.w, c.w) << c.cw << "x" << c.ch;
    EXPECT_EQ(s.h, c.h) << c.cw << "x" << c.ch;
  }
  EXPECT_EQ(CaptureCrop(400, 250, 8), 8);
  EXPECT_EQ(CaptureCrop(17, 17, 8), 8);
  EXPECT_EQ(CaptureCrop(16, 100, 8), 0);
  EXPECT_EQ(CaptureCrop(100, 2, 8), 0);
}

TEST(BarPreviewRules, BlankCaptureLooksAtEverySeventhPixel) {
  std::vector<uint32_t> pixels(50, 0xFF000000u);  // opaque black
  EXPECT_TRUE(IsBlankCapture(pixels.data(), pixels.size()));
  pixels[3] = 0x00FFFFFF;  // not sampled
  EXPECT_TRUE(IsBlankCapture(pixels.data(), pixels.size()));
  pixels[49] = 0x00000001;  // sampled (7 × 7)
  EXPECT_FALSE(IsBlankCapture(pixels.data(), pixels.size()));
  EXPECT_TRUE(IsBlankCapture(pixels.data(), 0));
}

TEST(BarPreviewRules, CaptionDropsATrailingApplicationName) {
  struct Case {
    const wchar_t* title;
    const wchar_t* description;
    const wchar_t* exe;
    const wchar_t* caption;
  } cases[] = {
      {L"Report.docx - WORD", L"Word Processor", L"winword", L"Report.docx"},  // description contains it
      {L"notes.txt - NOTEPAD", L"", L"notepad", L"notes.txt"},                 // exe name in another case
      {L"a - Viewer - b", L"", L"viewer", L"a"},                               // only the middle segment matches
      {L"x - y - Viewer", L"", L"viewer", L"x - y"},                           // the last matching separator
      {L" - Viewer", L"", L"viewer", L" - Viewer"},                            // separator at 0 is skipped
      {L"Chat - Friends", L"Mail", L"mail", L"Chat - Friends"},                // no segment matches
      {L"Doc \u2013 Viewer", L"", L"viewer", L"Doc"},                          // en dash
      {L"Doc \u2014  Viewer  ", L"", L"viewer", L"Doc"},                       // em dash, blanks trimmed
      {L"Doc -Viewer", L"", L"viewer", L"Doc -Viewer"},                        // not a separator
      {L"Doc - Viewer", L"", L"", L"Doc - Viewer"},                            // nothing to match
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaptionFromTitle(c.title, c.description, c.exe), std::wstring(c.caption)) << c.title;
  EXPECT_EQ(ExeBaseName(L"C:\\Program Files\\App\\Viewer.Main.EXE"), L"Viewer.Main");
  EXPECT_EQ(ExeBaseName(L"viewer"), L"viewer");
  EXPECT_FALSE(LooseNameMatch(L"", L"x"));
  EXPECT_TRUE(LooseNameMatch(L"ABC", L"xabcx"));
}

}  // namespace
