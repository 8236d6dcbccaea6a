// The panel painter into an off-screen frame: premultiplied pixels, input catchers, what shows
// while collapsed, fonts that never fail, glyphs, the logo and the wallpaper accent.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/ui_fonts.h"

namespace {

class GdiplusEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    ApplyDpiMetrics(96);
  }
  void TearDown() override { Gdiplus::GdiplusShutdown(token_); }

 private:
  ULONG_PTR token_ = 0;
};
::testing::Environment* const gdiplusEnv = ::testing::AddGlobalTestEnvironment(new GdiplusEnvironment);

const int kW = 374, kH = 780;

uint32_t A(uint32_t p) { return p >> 24; }

void SetTabs(int n, size_t items) {
  DrawerTabs.clear();
  for (int i = 0; i < n; ++i) {
    DrawerTab tab;
    tab.name = i == 0 ? L"Inbox" : CategoryNames[i - 1];
    tab.category = i - 1;
    tab.accent = DefaultAccent(i);
    tab.items.resize(items);
    DrawerTabs.push_back(tab);
  }
}

class PanelPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyDpiMetrics(96);
    PanelPlacement.H = kH;
    PanelAnimation = PanelAnimationRecord();
    CurrentTab = -1;
    SetTabs(4, 1449);
  }
  void TearDown() override {
    ReleasePanelFrame(&frame);
    DrawerTabs.clear();
    CurrentTab = -1;
    PanelAnimation = PanelAnimationRecord();
  }
  // Paints the current state; the pixels stay in frame.bits.
  void Paint(int dpi = 96) {
    ApplyDpiMetrics(dpi);
    ReleasePanelFrame(&frame);
    ASSERT_TRUE(CreatePanelFrame(kW, kH, &frame));
    PaintPanel(frame.surface, kW, kH);
    FinishPanelFrame(&frame);
  }
  uint32_t At(int x, int y) const { return frame.bits[y * kW + x]; }
  void ExpectPremultiplied() const {
    int bad = 0;
    for (int i = 0; i < kW * kH; ++i) {
      uint32_t p = frame.bits[i], a = A(p);
      if (((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a) ++bad;
    }
    EXPECT_EQ(bad, 0) << "pixels with a channel above their alpha";
  }
  PanelFrame frame;
};

TEST_F(PanelPaint, RevealedStripIsPremultipliedWithAlphaOneCatchers) {
  PanelAnimation.StripReveal = 1;
  PanelAnimation.StripTarget = 1;
  Paint();
  ExpectPremultiplied();
  const PanelMetricsRecord& m = PanelMetrics;
  int top = TabStripTop(m, kH, 4);
  // Corners of the strip catcher (the last one lies under the faint shadow of the "+").
  for (POINT p : {POINT{kW - m.StripWidth - 6, top - 10}, POINT{kW - m.StripWidth - 4, top + 200},
                  POINT{kW - 1, top + TabStripHeight(m, 4) + 9}}) {
    EXPECT_EQ(A(At(p.x, p.y)), 1u) << p.x << "," << p.y;
  }
  EXPECT_EQ(A(At(kW - m.StripWidth - 7, top + 200)), 0u);  // left of the catcher
  EXPECT_EQ(A(At(kW - 20, top - 11)), 0u);                 // above it
  EXPECT_EQ(A(At(10, 10)), 0u);                            // no drawer open
  // The tabs themselves are nearly opaque.
  EXPECT_GE(A(At(kW - 20, TabTop(m, kH, 4, 1) + 20)), 150u);
}

TEST_F(PanelPaint, CollapsedShowsOnlyTheEdgeHandle) {
  Paint();
  ExpectPremultiplied();
  const PanelMetricsRecord& m = PanelMetrics;
  int centre = EdgeHandleCentre(m, kH, 4);
  int shown = 0, outside = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (!A(At(x, y))) continue;
      ++shown;
      if (x < kW - 16 || x > kW - 5 || y < centre - 53 || y > centre + 53) ++outside;
    }
  }
  EXPECT_GT(shown, 300);
  EXPECT_EQ(outside, 0);
  EXPECT_GE(A(At(kW - 10, centre)), 200u);  // the dot
}

TEST_F(PanelPaint, OpenDrawerBodyHasItsCatcher) {
  CurrentTab = 1;
  PanelAnimation.StripReveal = PanelAnimation.DrawerReveal = 1;
  PanelAnimation.StripTarget = PanelAnimation.DrawerTarget = 1;
  PanelAnimation.PanelTop = 150;
  PanelAnimation.PanelHeight = 300;
  Paint();
  ExpectPremultiplied();
  // 10 px above and below the body the catcher lies under the body's soft shadow: never transparent.
  EXPECT_GE(A(At(0, 141)), 1u);
  EXPECT_EQ(A(At(0, 139)), 0u);
  EXPECT_GE(A(At(3, 459)), 1u);
  EXPECT_GE(A(At(100, 300)), 200u);      // the body itself
}

TEST_F(PanelPaint, HighDpiFrameStaysPremultiplied) {
  PanelAnimation.StripReveal = 0.6;
  PanelAnimation.StripTarget = 1;
  Paint(192);
  ExpectPremultiplied();
  int named = 0;
  const PanelMetricsRecord& m = PanelMetrics;
  int y0 = TabTop(m, kH, 4, 0);
  for (int y = y0; y < y0 + m.TabHeight; ++y) {
    for (int x = kW - m.StripWidth; x < kW; ++x) named += A(At(x, y)) > 0;
  }
  EXPECT_GT(named, 100);
}

TEST_F(PanelPaint, SurfaceThatCannotBeMadeIsReported) {
  PanelFrame huge;
  EXPECT_FALSE(CreatePanelFrame(0, 10, &huge));
  EXPECT_FALSE(CreatePanelFrame(70000, 70000, &huge));
  EXPECT_EQ(huge.bits, nullptr);
  EXPECT_EQ(huge.dc, nullptr);
}

TEST(PanelWindow, IdenticalPlacementsMoveTheWindowOnce) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PanelPlacementTest";
  RegisterClassW(&wc);
  MainWindow = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, wc.lpszClassName, L"t", WS_POPUP,
                               0, 0, 40, 200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(MainWindow);
  ApplyDpiMetrics(96);
  PanelPlacement = PanelPlacementRecord();
  PanelAnimation = PanelAnimationRecord();
  EXPECT_TRUE(PlacePanelWindow());
  EXPECT_FALSE(PlacePanelWindow());
  EXPECT_EQ(PanelPlacement.PlacementCount, 1);
  RECT r, work;
  GetWindowRect(MainWindow, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.right, work.right);
  EXPECT_EQ(r.right - r.left, 374);
  EXPECT_EQ(PanelPlacement.H, r.bottom - r.top);
  // While the strip shows, a larger window is kept.
  SetWindowPos(MainWindow, nullptr, r.left - 50, r.top, 424, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  PanelAnimation.StripTarget = 1;
  PlacePanelWindow();
  GetWindowRect(MainWindow, &r);
  EXPECT_EQ(r.right - r.left, 424);
  PanelAnimation = PanelAnimationRecord();
  EXPECT_TRUE(PlacePanelWindow());
  GetWindowRect(MainWindow, &r);
  EXPECT_EQ(r.right - r.left, 374);
  DestroyWindow(MainWindow);
  MainWindow = nullptr;
  PanelPlacement = PanelPlacementRecord();
}

// Counts the pixels a drawing left with alpha above zero.
int InkedPixels(const PanelFrame& f) {
  int n = 0;
  for (int i = 0; i < f.width * f.height; ++i) n += A(f.bits[i]) > 0;
  return n;
}

TEST(DrawingKit, FontsNeverComeOutMissing) {
  const wchar_t* const missing[] = {L"No Such Family 7", L"Neither This One"};
  Gdiplus::GpFontFamily* family = ResolveFontFamily(missing, 2);
  ASSERT_NE(family, nullptr);
  Gdiplus::DllExports::GdipDeleteFontFamily(family);
  RecreateUiFonts(96);
  for (Gdiplus::GpFont* font :
       {UiFonts.Regular14, UiFonts.Regular11, UiFonts.Bold14, UiFonts.Bold13, UiFonts.Regular10}) {
    EXPECT_NE(font, nullptr);
  }
  PanelFrame f;
  ASSERT_TRUE(CreatePanelFrame(120, 30, &f));
  DrawTextLine(f.surface, L"Documents", UiFonts.Bold13, 0x000000, 255, Gdiplus::RectF(0, 0, 120, 30),
               Gdiplus::StringAlignmentNear, Gdiplus::StringTrimmingNone);
  EXPECT_EQ(f.surface.lastStatus, Gdiplus::Ok);
  FinishPanelFrame(&f);
  EXPECT_GT(InkedPixels(f), 40);  // the text is really there
  TextRunList runs;
  runs.surface = &f.surface;
  ReleasePanelFrame(&f);
}

TEST(DrawingKit, EveryCategoryHasAGlyph) {
  for (int category : {-1, 0, 1, 2, 3, 4, 5, 6, 7, 100}) {
    PanelFrame f;
    ASSERT_TRUE(CreatePanelFrame(24, 24, &f));
    DrawCategoryGlyph(f.surface, category, Gdiplus::RectF(0, 0, 24, 24), 0x2060A0, 255);
    FinishPanelFrame(&f);
    EXPECT_GE(InkedPixels(f), 3) << category;
    ReleasePanelFrame(&f);
  }
}

TEST(DrawingKit, PillPathOfAnOversizedRadius) {
  PanelFrame f;
  ASSERT_TRUE(CreatePanelFrame(40, 20, &f));
  Gdiplus::GpPath* path = nullptr;
  Gdiplus::DllExports::GdipCreatePath(Gdiplus::FillModeAlternate, &path);
  EXPECT_EQ(AddArcRoundRect(path, Gdiplus::RectF(0, 0, 40, 20), 50), Gdiplus::Ok);
  Gdiplus::RectF bounds;
  Gdiplus::DllExports::GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr);
  EXPECT_NEAR(bounds.Width, 40, 0.5);
  EXPECT_NEAR(bounds.Height, 20, 0.5);
  FillPathArgb(f.surface, path, 0xFF000000);
  Gdiplus::DllExports::GdipDeletePath(path);
  FinishPanelFrame(&f);
  EXPECT_EQ(A(f.bits[10 * 40 + 20]), 255u);  // filled in the middle
  EXPECT_EQ(A(f.bits[0]), 0u);               // round ends leave the corners empty
  EXPECT_EQ(A(f.bits[10 * 40 + 1]), 255u);   // but reach the ends at mid-height
  ReleasePanelFrame(&f);
}

TEST(DrawingKit, LogoBarsInTheirColours) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 26, -26, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(bmp);
  HGDIOBJ old = SelectObject(dc, bmp);
  PaintDrawerLogo(dc, 0, 0, 26);
  GdiFlush();
  const uint32_t* px = static_cast<const uint32_t*>(bits);
  EXPECT_EQ(px[13 * 26 + 23] & 0xFFFFFF, 0x00A2E8u);  // right bar, COLORREF 0xE8A200
  EXPECT_EQ(px[20 * 26 + 3] & 0xFFFFFF, 0x2F6F8Fu);   // left bar, COLORREF 0x8F6F2F
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// A 24-bit bottom-up BMP of one colour.
void WriteSolidBmp(const std::wstring& path, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> data(54 + stride * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) data[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, static_cast<uint32_t>(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  data[26] = 1;
  data[28] = 24;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      size_t at = 54 + y * stride + x * 3;
      data[at] = b;
      data[at + 1] = g;
      data[at + 2] = r;
    }
  }
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

void SetWallpaperValue(const std::wstring& value) {
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", REG_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

TEST(DrawingKit, AccentFromTheWallpaper) {
  wchar_t saved[262] = {};
  DWORD bytes = sizeof(saved);
  bool had = RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, saved,
                          &bytes) == ERROR_SUCCESS;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring bmp = std::wstring(temp) + L"caskel_wallpaper_test.bmp";
  WriteSolidBmp(bmp, 1000, 30, 200, 100, 50);

  WallpaperAccent = 0xA89B94;
  WallpaperTint = 0xF4F0EE;
  SetWallpaperValue(std::wstring(temp) + L"no such wallpaper.bmp");
  AccentFromWallpaper();
  EXPECT_EQ(WallpaperAccent, 0xA89B94u);
  EXPECT_EQ(WallpaperTint, 0xF4F0EEu);

  SetWallpaperValue(bmp);
  AccentFromWallpaper();
  EXPECT_EQ(WallpaperAccent, 0x3264C8u);
  EXPECT_EQ(WallpaperTint, BlendColor(0x3264C8, 0xFFFFFF, 82));

  if (had)
    SetWallpaperValue(saved);
  else
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper");
  DeleteFileW(bmp.c_str());
  WallpaperAccent = 0xA89B94;
  WallpaperTint = 0xF4F0EE;
}

}  // namespace
