// The bar painter under Wine's GDI: tab shapes, separators, badges, close glyphs, arrows and the accent.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/dib.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/shot_args.h"

namespace {

const COLORREF kDefaultAccent = 0xD47800;

struct Canvas {
  int width = 0, height = 0;
  std::vector<uint32_t> bgra;
  COLORREF At(int x, int y) const {
    uint32_t p = bgra[static_cast<size_t>(y) * width + x];
    return RGB((p >> 16) & 255, (p >> 8) & 255, p & 255);
  }
  // Every pixel of the rectangle [x0, x1) x [y0, y1).
  std::vector<COLORREF> Area(int x0, int y0, int x1, int y1) const {
    std::vector<COLORREF> out;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) out.push_back(At(x, y));
    return out;
  }
};

int DumpCount = 0;

int Luma(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

// Draws into a fresh DIB of width x height through `draw`.
template <typename Draw>
Canvas Render(int width, int height, Draw draw) {
  Canvas c;
  c.width = width;
  c.height = height;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateTopDownDib(dc, width, height, &bits);
  HGDIOBJ old = SelectObject(dc, dib);
  draw(dc);
  GdiFlush();
  const uint32_t* p = static_cast<const uint32_t*>(bits);
  c.bgra.assign(p, p + static_cast<size_t>(width) * height);
  // BAR_TEST_DUMP=folder keeps each picture as a BMP to look at.
  if (const char* dump = getenv("BAR_TEST_DUMP")) {
    std::vector<uint8_t> header = BmpHeader(width, height);
    std::string path = std::string(dump) + "\\paint" + std::to_string(DumpCount++) + ".bmp";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, header.data(), 54, &written, nullptr);
    WriteFile(f, bits, width * height * 4, &written, nullptr);
    CloseHandle(f);
  }
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return c;
}

class BarPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bar = BarSettings();
    BarUi = BarUiState();
    Bar.scale = 1.0f;
    Bar.barColor = 0xFFFFFF;
    UpdateThemeColors();
    ScaleBarMetrics();
    CreateBarFonts(true);
    Bar.barWidth = 600;
    WindowList.clear();
    Rows.clear();
  }
  void TearDown() override {
    WindowList.clear();
    Rows.clear();
  }
  // One row per count, each of its own app; count > 1 makes a folded row.
  static void SetRows(const std::vector<int>& counts) {
    WindowList.clear();
    Rows.clear();
    for (size_t r = 0; r < counts.size(); ++r) {
      int first = static_cast<int>(WindowList.size());
      for (int k = 0; k < counts[r]; ++k) {
        WindowEntry e;
        e.hwnd = 0x1000 + WindowList.size() * 4;
        e.processId = static_cast<uint32_t>(100 + r);
        e.exeName = L"app" + std::to_wstring(r);
        e.title = L"w";
        WindowList.push_back(e);
      }
      Rows.push_back({counts[r] > 1, first, counts[r], first});
    }
  }
  static Canvas PaintNow() {
    return Render(Bar.barWidth, Bar.tabHeightPx, [](HDC dc) { PaintBar(dc, Bar.barWidth, Bar.tabHeightPx); });
  }
  static std::vector<RECT> Tabs() { return LayoutBarTabs(nullptr); }
};

// The outline alone: rounded corners of radius a at the crown, feet flaring out by b x e at the base.
TEST_F(BarPainterTest, TabOutlineUprightAndHanging) {
  const RECT r = {20, 10, 220, 110};
  const int a = 20, b = 20, e = 20;
  for (bool hanging : {false, true}) {
    Canvas c = Render(240, 120, [&](HDC dc) {
      BuildTabOutlinePath(dc, r, a, b, e, hanging);
      SelectObject(dc, GetStockObject(WHITE_BRUSH));
      SelectObject(dc, GetStockObject(NULL_PEN));
      FillPath(dc);
    });
    // y measured from the crown (rounded edge) or from the base (feet).
    auto crown = [&](int d) { return hanging ? r.bottom - 1 - d : r.top + d; };
    auto base = [&](int d) { return hanging ? r.top + d : r.bottom - 1 - d; };
    auto filled = [&](int x, int y) { return c.At(x, y) == 0xFFFFFF; };
    SCOPED_TRACE(hanging ? "hanging" : "upright");
    EXPECT_TRUE(filled(120, crown(1)));             // crown edge
    EXPECT_TRUE(filled(r.left + b + a, crown(1)));  // where the corner curve ends
    EXPECT_FALSE(filled(r.left + b + 3, crown(3)));  // cut away by the corner
    EXPECT_FALSE(filled(r.right - b - 4, crown(3)));
    EXPECT_TRUE(filled(r.left + b + 2, crown(a + 2)));  // the side, just inside
    EXPECT_FALSE(filled(r.left + b - 2, crown(a + 2)));  // beside the side, above the foot
    EXPECT_TRUE(filled(r.left + 15, base(1)));   // the left foot reaches out at the base
    EXPECT_TRUE(filled(r.right - 15, base(1)));  // and the right one
    EXPECT_FALSE(filled(r.left + 4, base(5)));   // hollow of the foot curve
    EXPECT_FALSE(filled(r.right - 4, base(5)));
  }
}

// Five tabs, the second active and the last hovered with the pointer on its close zone.
TEST_F(BarPainterTest, ActiveAndHoveredShapesSeparatorsAndCloseGlyphs) {
  SetRows({1, 1, 1, 1, 1});
  Bar.barWidth = 700;
  BarUi.activeRow = 1;
  BarUi.hoverRow = 4;
  BarUi.hoverClose = true;
  Canvas c = PaintNow();
  std::vector<RECT> t = Tabs();
  ASSERT_EQ(t.size(), 5u);
  ASSERT_EQ(t[1].left, 160);
  const COLORREF bar = 0xFFFFFF, accent = kDefaultAccent;
  auto mid = [&](int i) { return (t[i].left + t[i].right) / 2 + 20; };  // right of the short title
  EXPECT_EQ(c.At(mid(1), 22), BlendBarColor(bar, accent, 82));  // active body
  EXPECT_EQ(c.At(mid(4), 22), BlendBarColor(bar, accent, 90));  // hovered body
  EXPECT_EQ(c.At(mid(0), 22), bar);
  EXPECT_EQ(c.At(mid(2), 22), bar);
  EXPECT_EQ(c.At(mid(1), 1), BlendBarColor(bar, accent, 78));  // outline over the top
  EXPECT_EQ(c.At(mid(4), 1), BlendBarColor(bar, accent, 86));
  EXPECT_EQ(c.At(t[1].right - 6, 16), BlendBarColor(bar, accent, 78));  // the right side at R - 6 sp
  EXPECT_EQ(c.At(t[1].right - 3, 16), bar);                             // outside it
  // Separators: only between tabs neither of which is active or hovered, 16 sp tall around the middle.
  EXPECT_EQ(c.At(t[3].left, 8), Bar.lineColor);
  EXPECT_EQ(c.At(t[3].left, 23), Bar.lineColor);
  EXPECT_EQ(c.At(t[3].left, 6), bar);
  EXPECT_EQ(c.At(t[3].left, 25), bar);
  for (int i : {1, 2, 4}) EXPECT_EQ(c.At(t[i].left, 16), bar) << "separator left of tab " << i;
  // Close glyphs: red on the hovered close zone, the text colour on the active tab, else the secondary one.
  const COLORREF glyph[5] = {Bar.secondaryColor, Bar.textColor, Bar.secondaryColor, Bar.secondaryColor, 0x1C2BC4};
  for (int i = 0; i < 5; ++i) {
    std::vector<COLORREF> zone = c.Area(t[i].right - Bar.closeZonePx, 4, t[i].right - 4, 28);
    COLORREF ink = zone[0];
    for (COLORREF p : zone)
      if (Luma(p) < Luma(ink)) ink = p;
    EXPECT_EQ(ink, glyph[i]) << "close glyph of tab " << i;
  }
}

// The count badge hangs from the tab's top in Blend(accent, bar, 62), with the tab's radii scaled to its
// 15 sp height; its digits are white on a dark badge (weighted sum below 151000), else 0x121010.
TEST_F(BarPainterTest, BadgeShapeAndDigitColour) {
  struct Case {
    COLORREF accent;
    bool whiteDigits;
  } cases[] = {{0xFF0000, true}, {0x00FFFF, false}, {0x585858, true}, {0x595959, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.accent);
    SetRows({3});
    Bar.accentColor = k.accent;
    Canvas c = PaintNow();
    RECT t = Tabs()[0];
    const COLORREF x = BlendBarColor(k.accent, Bar.barColor, 62);
    EXPECT_EQ(WeightedLuma(x) < 151000, k.whiteDigits);
    int right = t.right - Bar.closeZonePx - 5;
    int left = right - 19;  // 15 sp + 4 sp: a one-digit count is narrower
    EXPECT_EQ(c.At(left - 1, 5), Bar.barColor);
    EXPECT_EQ(c.At(right, 5), Bar.barColor);
    EXPECT_EQ(c.At(left + 8, 14), x);   // bottom edge between the rounded corners (radius 4)
    EXPECT_EQ(c.At(left + 4, 12), x);   // inside the lower left corner
    EXPECT_EQ(c.At(left + 3, 14), Bar.barColor);  // cut away by it
    EXPECT_EQ(c.At(right - 4, 14), Bar.barColor);
    EXPECT_EQ(c.At(left + 1, 0), x);    // the feet flare out along the top (3 sp)
    EXPECT_EQ(c.At(right - 2, 0), x);
    EXPECT_EQ(c.At(left + 1, 4), Bar.barColor);
    bool white = false, dark = false;
    for (COLORREF p : c.Area(left + 4, 1, right - 4, 13)) {
      white |= p == 0xFFFFFF;
      dark |= p == 0x121010;
    }
    EXPECT_EQ(white, k.whiteDigits);
    EXPECT_EQ(dark, !k.whiteDigits);
  }
  SetRows({1});
  Canvas single = PaintNow();
  RECT t = Tabs()[0];
  for (COLORREF p : single.Area(t.right - Bar.closeZonePx - 24, 0, t.right - Bar.closeZonePx - 5, 15))
    ASSERT_EQ(p, Bar.barColor) << "no badge for a single window";
}

// Overflow arrows: the left one only once the strip is scrolled, the right one until it is scrolled to the end.
TEST_F(BarPainterTest, OverflowArrowsFollowTheScroll) {
  SetRows({1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  struct Case {
    int scroll;
    bool left, right;
  } cases[] = {{0, false, true}, {200, true, true}, {568, true, false}, {5000, true, false}};
  for (const Case& k : cases) {
    BarUi.scrollOffset = k.scroll;
    Canvas c = PaintNow();
    EXPECT_EQ(c.At(43, 16) == Bar.arrowColor, k.left) << k.scroll;   // centred at B + pad + 7 sp
    EXPECT_EQ(c.At(578, 16) == Bar.arrowColor, k.right) << k.scroll; // centred at width - pad - B/2
    EXPECT_NE(c.At(580, 10), Bar.accentColor) << "no \"+\" while the tabs overflow";
  }
  EXPECT_EQ(BarUi.scrollOffset, 568);
}

// An icon of n x n pixels whose colour bitmap holds `argb(x, y)` (alpha in the high byte).
template <typename Pixel>
HICON MakeIcon(int n, Pixel argb) {
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), n, -n, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  uint32_t* p = static_cast<uint32_t*>(bits);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) p[y * n + x] = argb(x, y);
  std::vector<uint8_t> maskBits(static_cast<size_t>((n + 15) / 16 * 2) * n, 0);
  HBITMAP mask = CreateBitmap(n, n, 1, 1, maskBits.data());
  ICONINFO info = {TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

uint32_t Argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// The accent is the mean of the icon's opaque, coloured, not too dark pixels; else 0xD47800.
TEST_F(BarPainterTest, AccentFromTheActiveIcon) {
  const COLORREF red = RGB(200, 40, 40);
  struct Case {
    const char* what;
    HICON icon;
    COLORREF want;
  } cases[] = {
      {"coloured", MakeIcon(16, [](int, int) { return Argb(255, 200, 40, 40); }), red},
      {"transparent", MakeIcon(16, [](int, int) { return Argb(0, 200, 40, 40); }), kDefaultAccent},
      {"grey", MakeIcon(16, [](int x, int) { return Argb(255, 8 * x, 8 * x + 10, 8 * x + 20); }), kDefaultAccent},
      {"half transparent", MakeIcon(16, [](int, int) { return Argb(150, 200, 40, 40); }), kDefaultAccent},
      {"too dark", MakeIcon(16, [](int, int) { return Argb(255, 40, 0, 0); }), kDefaultAccent},
      {"11 coloured pixels", MakeIcon(16, [](int x, int y) { return y == 0 && x < 11 ? Argb(255, 200, 40, 40) : 0; }),
       kDefaultAccent},
      {"12 coloured pixels", MakeIcon(16, [](int x, int y) { return y == 0 && x < 12 ? Argb(255, 200, 40, 40) : 0; }),
       red},
      {"no icon", nullptr, kDefaultAccent},
  };
  SetRows({1});
  BarUi.activeRow = 0;
  for (const Case& k : cases) {
    Bar.accentColor = 0x123456;
    WindowList[0].icon = k.icon;
    Canvas c = PaintNow();
    EXPECT_EQ(Bar.accentColor, k.want) << k.what;
    EXPECT_EQ(c.At(200, 22), BlendBarColor(Bar.barColor, k.want, 82)) << k.what;
  }
  // A monochrome icon has no colour bitmap.
  std::vector<uint8_t> andBits(32, 0), xorBits(32, 0xFF);
  HICON mono = CreateIcon(nullptr, 16, 16, 1, 1, andBits.data(), xorBits.data());
  ASSERT_TRUE(mono);
  Bar.accentColor = 0x123456;
  WindowList[0].icon = mono;
  PaintNow();
  EXPECT_EQ(Bar.accentColor, kDefaultAccent);
  for (const Case& k : cases)
    if (k.icon) DestroyIcon(k.icon);
  DestroyIcon(mono);
}

// A bottom bar keeps upright tabs and draws the accent line along its top edge.
TEST_F(BarPainterTest, BottomBarAccentEdgeFacesTheScreen) {
  Bar.barPos = 1;
  SetRows({1});
  Canvas c = PaintNow();
  const COLORREF accent = kDefaultAccent;
  auto mix = [](COLORREF a, COLORREF p, int w) {
    return RGB((w * GetRValue(a) + (100 - w) * GetRValue(p)) / 100, (w * GetGValue(a) + (100 - w) * GetGValue(p)) / 100,
               (w * GetBValue(a) + (100 - w) * GetBValue(p)) / 100);
  };
  EXPECT_EQ(c.At(300, 0), mix(accent, Bar.barColor, 62));
  EXPECT_EQ(c.At(300, 1), mix(accent, Bar.barColor, 20));
  EXPECT_EQ(c.At(300, 31), Bar.barColor);
}

}  // namespace
