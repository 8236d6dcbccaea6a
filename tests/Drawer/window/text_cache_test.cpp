// Kept text lines and widths stay within their byte bounds under a stream of distinct rows, the
// least recently drawn going first, and a line drawn again after it went lands on the same pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/ui_fonts.h"
#include "tests/Drawer/window/pixel_surface.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// A row's name drawn through the cache into a 320 × 40 layer.
PixelLayer Row(const std::wstring& text) {
  if (!UiFonts.Regular14) RecreateUiFonts(96);
  PixelLayer out;
  EXPECT_TRUE(RenderLayer(
      0, 0, 320, 40,
      [](DrawSurface& s, const void* c) {
        DrawTextCached(s, *static_cast<const std::wstring*>(c), UiFonts.Regular14, 0x303030, 255,
                       RectF(6, 5, 300, 28), StringAlignmentNear, StringTrimmingEllipsisCharacter);
      },
      &text, &out));
  return out;
}

std::wstring Name(int i) { return L"churn" + std::to_wstring(i) + L" quarterly figures.xlsx"; }

TEST(TextCache, DistinctRowsStayWithinTheByteBound) {
  ClearTextCache();
  PixelLayer first = Row(Name(0));
  EXPECT_NE(first.pixels, Row(L"").pixels);  // something was drawn
  const int kRows = 600;  // about 20 MB of row bitmaps if all were kept
  for (int i = 1; i < kRows; ++i) {
    Row(Name(i));
    ASSERT_LE(GetTextCacheSize().lineBytes, kTextLayerByteLimit) << "after row " << i;
  }
  TextCacheSize size = GetTextCacheSize();
  EXPECT_LT(size.lines, static_cast<size_t>(kRows));
  EXPECT_GT(size.lineBytes, kTextLayerByteLimit / 2);  // the bound is used, not emptied
  // The first row went; drawn again it is rendered anew onto the same pixels.
  EXPECT_EQ(Row(Name(0)).pixels, first.pixels);
  EXPECT_EQ(GetTextCacheSize().rendered, size.rendered + 1);
  ClearTextCache();
}

TEST(TextCache, ALineDrawnInEveryFrameIsKept) {
  ClearTextCache();
  std::wstring header = L"Inbox";
  PixelLayer first = Row(header);
  for (int i = 0; i < 600; ++i) {
    Row(Name(i));
    if (i % 20 == 0) Row(header);
  }
  size_t rendered = GetTextCacheSize().rendered;
  EXPECT_EQ(Row(header).pixels, first.pixels);
  EXPECT_EQ(GetTextCacheSize().rendered, rendered);
  ClearTextCache();
}

TEST(TextCache, MeasuredWidthsStayWithinTheirBound) {
  ClearTextCache();
  if (!UiFonts.Regular14) RecreateUiFonts(96);
  PixelLayer out;
  ASSERT_TRUE(RenderLayer(
      0, 0, 8, 8,
      [](DrawSurface& s, const void*) {
        float first = MeasureTextWidth(s, Name(0), UiFonts.Regular14);
        for (int i = 1; i < 12000; ++i) {
          MeasureTextWidth(s, Name(i), UiFonts.Regular14);
          ASSERT_LE(GetTextCacheSize().widthBytes, kTextWidthByteLimit) << "after width " << i;
        }
        EXPECT_EQ(MeasureTextWidth(s, Name(0), UiFonts.Regular14), first);
      },
      nullptr, &out));
  ClearTextCache();
}

// Fonts made anew may take the addresses of other fonts they replace, so nothing measured or drawn
// with the old fonts is kept past them.
TEST(TextCache, NewFontsDropWhatOldOnesLeft) {
  ClearTextCache();
  RecreateUiFonts(96);
  PixelLayer out;
  ASSERT_TRUE(RenderLayer(
      0, 0, 120, 24,
      [](DrawSurface& s, const void*) {
        for (GpFont* font : {UiFonts.Regular14, UiFonts.Regular11, UiFonts.Bold14, UiFonts.Bold13, UiFonts.Regular10}) {
          MeasureTextWidth(s, L"Documents", font);
          DrawTextCached(s, L"Documents", font, 0x303030, 255, RectF(0, 0, 120, 24), StringAlignmentNear,
                         StringTrimmingNone);
        }
      },
      nullptr, &out));
  ASSERT_EQ(GetTextCacheSize().lines, 5u);
  ASSERT_EQ(GetTextCacheSize().widths, 5u);
  RecreateUiFonts(96);
  EXPECT_EQ(GetTextCacheSize().lines, 0u);
  EXPECT_EQ(GetTextCacheSize().widths, 0u);
}

}  // namespace

namespace {

struct ExactLine {
  const char* change;
  const wchar_t* text;
  GpFont* Font() const { return bold ? UiFonts.Bold13 : UiFonts.Regular11; }
  bool bold;
  uint32_t colorref;
  int alpha;
  RectF box;
  StringAlignment alignment;
};

// The line drawn into a frame of varied pixels through GDI+ or through the kept lines.
std::vector<uint32_t> DrawnLine(const ExactLine& line, bool exact) {
  const int W = 240, H = 48;
  std::vector<uint32_t> bits(W * H);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      uint32_t a = 120 + (x * 7 + y * 3) % 136, c = (x * 5 + y * 11) % (a + 1);
      bits[y * W + x] = (a << 24) | (c << 16) | ((a * x / W) << 8) | (c / 2);
    }
  }
  PaintOverPixels(bits, W, H, false, [&](DrawSurface& s) {
    auto draw = exact ? DrawTextExact : DrawTextLine;
    draw(s, line.text, line.Font(), line.colorref, line.alpha, line.box, line.alignment, StringTrimmingEllipsisCharacter);
  });
  return bits;
}

// Lines kept to the pixel equal the lines GDI+ draws; each case changes one thing a line's pixels
// depend on after the line before it was kept, so a key that missed it would blend the old line.
TEST(TextCache, ExactLinesEqualTheLinesGdiplusDraws) {
  ClearTextCache();
  RecreateUiFonts(96);
  const ExactLine lines[] = {
      {"first", L"文件00.csv report", false, 0x282828, 240, RectF(10, 8, 150, 20), StringAlignmentNear},
      {"again, kept", L"文件00.csv report", false, 0x282828, 240, RectF(10, 8, 150, 20), StringAlignmentNear},
      {"moved by whole pixels", L"文件00.csv report", false, 0x282828, 240, RectF(41, 21, 150, 20), StringAlignmentNear},
      {"alpha", L"文件00.csv report", false, 0x282828, 150, RectF(41, 21, 150, 20), StringAlignmentNear},
      {"colour", L"文件00.csv report", false, 0x0078D4, 150, RectF(41, 21, 150, 20), StringAlignmentNear},
      {"most of a pixel across", L"文件00.csv report", false, 0x0078D4, 150, RectF(41.75f, 21, 150, 20), StringAlignmentNear},
      {"a narrower box", L"文件00.csv report", false, 0x0078D4, 150, RectF(41.75f, 21, 60, 20), StringAlignmentNear},
      {"aligned far", L"文件00.csv report", false, 0x0078D4, 150, RectF(41.75f, 21, 60, 20), StringAlignmentFar},
      {"font", L"文件00.csv report", true, 0x0078D4, 150, RectF(41.75f, 21, 60, 20), StringAlignmentFar},
      {"text", L"文档00.csv report", true, 0x0078D4, 150, RectF(41.75f, 21, 60, 20), StringAlignmentFar},
  };
  std::vector<uint32_t> before;
  const size_t rendered = GetTextCacheSize().rendered;
  for (const ExactLine& line : lines) {
    std::vector<uint32_t> exact = DrawnLine(line, true), gdiplus = DrawnLine(line, false);
    EXPECT_EQ(exact, gdiplus) << line.change;
    if (line.change != std::string("again, kept")) {
      EXPECT_NE(gdiplus, before) << line.change;
    }
    before = gdiplus;
  }
  EXPECT_EQ(GetTextCacheSize().rendered - rendered, 8u);  // all but the line drawn again and the one moved
  ClearTextCache();
}

}  // namespace

namespace {

// A line drawn over white by `draw` into a 260 × 30 frame, its box `width` wide at x 4.
std::vector<uint32_t> LineOverWhite(const std::wstring& text, float width, StringTrimming trimming, int path) {
  std::vector<uint32_t> bits(260 * 30, 0xFFFFFFFF);
  PaintOverPixels(bits, 260, 30, false, [&](DrawSurface& s) {
    auto draw = path == 0 ? DrawTextLine : path == 1 ? DrawTextCached : DrawTextExact;
    draw(s, text, UiFonts.Regular11, 0x202020, 255, RectF(4, 4, width, 20), StringAlignmentNear, trimming);
  });
  return bits;
}

// A line wider than its box ends in "…" (in the middle of a path, before its last part) whatever the
// system's own trimming does, drawn directly or through the kept lines; a line that fits is drawn whole.
TEST(TextCache, LinesWiderThanTheirBoxEndInAnEllipsis) {
  ClearTextCache();
  RecreateUiFonts(96);
  const struct {
    const wchar_t* text;
    StringTrimming trimming;
  } cases[] = {
      {L"Quick view \u00B7 Desktop", StringTrimmingEllipsisPath},
      {L"C:\\Users\\someone\\Documents\\Quarterly", StringTrimmingEllipsisPath},
      {L"a rather long file name of the drawer.txt", StringTrimmingEllipsisCharacter},
      {L"Documents and spreadsheets", StringTrimmingEllipsisWord},
      {L"\u6587\u4EF6\u540D\u79F0\u5F88\u957F\u7684\u4E00\u4E2A\u6587\u6863\u6587\u4EF6.docx",
       StringTrimmingEllipsisCharacter},
  };
  for (const auto& c : cases) {
    const std::wstring text = c.text;
    for (int path = 0; path < 3; ++path) {
      // Fits: the whole text, as drawn without trimming.
      EXPECT_EQ(LineOverWhite(text, 250, c.trimming, path), LineOverWhite(text, 250, StringTrimmingNone, path)) << path;
      std::vector<uint32_t> cut = LineOverWhite(text, 90, c.trimming, path);
      // Cut: equal to one of the texts with "…" drawn whole.
      size_t slash = text.rfind(L'\\');
      std::wstring tail = slash == std::wstring::npos ? L"" : text.substr(slash);
      bool found = false;
      for (size_t k = 0; k < text.size() && !found; ++k) {
        for (const std::wstring& candidate : {text.substr(0, k) + L"\u2026", text.substr(0, k) + L"\u2026" + tail}) {
          if (LineOverWhite(candidate, 250, StringTrimmingNone, path) == cut) found = true;
        }
      }
      EXPECT_TRUE(found) << "no ellipsis: case " << (&c - cases) << " path " << path;
    }
  }
  ClearTextCache();
}

}  // namespace
