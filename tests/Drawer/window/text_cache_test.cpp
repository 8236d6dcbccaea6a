// Kept text lines and widths stay within their byte bounds under a stream of distinct rows, the
// least recently drawn going first, and a line drawn again after it went lands on the same pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/ui_fonts.h"

using namespace Gdiplus;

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
