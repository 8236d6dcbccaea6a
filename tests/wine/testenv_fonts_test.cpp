// The test prefix draws Chinese in the fonts the programs name, in every weight they draw with, as Windows
// does through its font links: a CJK character must not come out as the box of a missing glyph, with GDI
// or GDI+.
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

// A face and weight (GDI) or style (GDI+) the programs draw with.
struct Face {
  const wchar_t* family;
  int weight;  // FW_ value for GDI, Gdiplus::FontStyle for GDI+
};

std::vector<uint32_t> DrawGdi(const Face& face, const wchar_t* text) {
  Surface s;
  HFONT font = CreateFontW(-28, 0, 0, 0, face.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.family);
  HGDIOBJ old = SelectObject(s.dc, font);
  SetBkMode(s.dc, TRANSPARENT);
  TextOutW(s.dc, 4, 4, text, lstrlenW(text));
  SelectObject(s.dc, old);
  DeleteObject(font);
  return s.Pixels();
}

std::vector<uint32_t> DrawGdiplus(const Face& face, const wchar_t* text) {
  Surface s;
  {
    Gdiplus::Graphics graphics(s.dc);
    Gdiplus::FontFamily fontFamily(face.family);
    Gdiplus::Font font(&fontFamily, 28, face.weight, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    graphics.DrawString(text, -1, &font, Gdiplus::PointF(4, 4), &black);
  }
  return s.Pixels();
}

// The face of the system's message font, which the hub window and the update boxes draw with.
std::wstring MessageFace() {
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return std::wstring();
  return metrics.lfMessageFont.lfFaceName;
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

void ExpectChineseDraws(std::vector<uint32_t> (*draw)(const Face&, const wchar_t*), const Face& face,
                        const char* kit) {
  // A private-use character has no glyph anywhere: it draws as the missing-glyph box.
  std::vector<uint32_t> missing = draw(face, L"\xE000");
  for (const wchar_t* text : {L"A", L"\x5C4F", L"\x9AD8", L"\x4E2D"}) {  // A, 屏, 高, 中
    std::vector<uint32_t> drawn = draw(face, text);
    EXPECT_FALSE(Blank(drawn)) << kit << face.family << " " << face.weight;
    EXPECT_NE(drawn, missing) << kit << face.family << " " << face.weight << " U+" << std::hex
                              << static_cast<int>(text[0]);
  }
}

TEST_F(TestPrefixFonts, ChineseDrawsInEveryFaceAndWeightOfThePrograms) {
  std::wstring message = MessageFace();
  ASSERT_FALSE(message.empty());
  const wchar_t* const families[] = {L"Segoe UI", L"Microsoft YaHei UI", L"Microsoft YaHei"};
  for (const wchar_t* family : families) {
    for (int weight : {FW_NORMAL, FW_SEMIBOLD, FW_BOLD}) ExpectChineseDraws(DrawGdi, {family, weight}, "GDI ");
    for (int style : {Gdiplus::FontStyleRegular, Gdiplus::FontStyleBold}) {
      ExpectChineseDraws(DrawGdiplus, {family, style}, "GDI+ ");
    }
  }
  // The message font is drawn with GDI only.
  for (int weight : {FW_NORMAL, FW_BOLD}) ExpectChineseDraws(DrawGdi, {message.c_str(), weight}, "GDI ");
}

}  // namespace
