// The test prefix draws Chinese in the fonts the programs name, as Windows does through its font links:
// a CJK character must not come out as the box of a missing glyph, with GDI or GDI+.
#include <windows.h>

#include "common/dib.h"
#include "common/gdiplus_include.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int kSize = 48;

struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  Surface() {
    dc = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = CreateTopDownDib(dc, kSize, kSize, &pixels);
    bits = static_cast<uint32_t*>(pixels);
    old = SelectObject(dc, bitmap);
    RECT all = {0, 0, kSize, kSize};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out(bits, bits + kSize * kSize);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
};

std::vector<uint32_t> DrawGdi(const wchar_t* family, const wchar_t* text) {
  Surface s;
  HFONT font = CreateFontW(-28, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, family);
  HGDIOBJ old = SelectObject(s.dc, font);
  SetBkMode(s.dc, TRANSPARENT);
  TextOutW(s.dc, 4, 4, text, lstrlenW(text));
  SelectObject(s.dc, old);
  DeleteObject(font);
  return s.Pixels();
}

std::vector<uint32_t> DrawGdiplus(const wchar_t* family, const wchar_t* text) {
  Surface s;
  {
    Gdiplus::Graphics graphics(s.dc);
    Gdiplus::FontFamily fontFamily(family);
    Gdiplus::Font font(&fontFamily, 28, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    graphics.DrawString(text, -1, &font, Gdiplus::PointF(4, 4), &black);
  }
  return s.Pixels();
}

bool Blank(const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels) {
    if (p != 0xFFFFFF) return false;
  }
  return true;
}

class TestPrefixFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token); }
  static ULONG_PTR token;
};
ULONG_PTR TestPrefixFonts::token = 0;

TEST_F(TestPrefixFonts, ChineseDrawsInTheUiFonts) {
  using Draw = std::vector<uint32_t> (*)(const wchar_t*, const wchar_t*);
  const Draw draws[] = {DrawGdi, DrawGdiplus};
  const wchar_t* const families[] = {L"Segoe UI", L"Microsoft YaHei UI"};
  for (Draw draw : draws) {
    for (const wchar_t* family : families) {
      // A private-use character has no glyph anywhere: it draws as the missing-glyph box.
      std::vector<uint32_t> missing = draw(family, L"\xE000");
      for (const wchar_t* text : {L"A", L"\x5C4F", L"\x9AD8"}) {  // A, 屏, 高
        std::vector<uint32_t> drawn = draw(family, text);
        const char* kit = draw == DrawGdi ? "GDI " : "GDI+ ";
        EXPECT_FALSE(Blank(drawn)) << kit << family;
        EXPECT_NE(drawn, missing) << kit << family << " U+" << std::hex << static_cast<int>(text[0]);
      }
    }
  }
}

}  // namespace
