// Previews in the drawer's process: pictures decoded and turned, the worker's round trip into the
// peek and the cache, stale results, failure captions and the card painted before a result.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/image_decode.h"
#include "Drawer/preview/peek_hits.h"
#include "Drawer/preview/peek_paint_parts.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/preview/preview_cache.h"
#include "Drawer/preview/preview_platform.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/preview/preview_shutdown.h"
#include "Drawer/preview/preview_worker.h"
#include "Drawer/preview/visual_sources.h"
#include "Drawer/window/color_rules.h"
#include "Drawer/window/drawer_timers.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/posted_records.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/tooltip.h"
#include "tests/Drawer/core/drawer_files.h"
#include "tests/Drawer/preview/preview_fixtures.h"
#include "tests/support/test_registry.h"

namespace {

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    OleInitialize(nullptr);
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
  }
  void TearDown() override {
    ShutDownPreviews();
    ClearIconCache();
    ClearTextCache();
    ClearBodyShellCache();
    Gdiplus::GdiplusShutdown(token_);
    OleUninitialize();
  }

 private:
  ULONG_PTR token_ = 0;
};
::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Environment);

const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// A w × h PNG, blue with a red square of `corner` px at the top left, written by GDI+.
bool WritePng(const std::wstring& path, int w, int h, int corner) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bitmap.SetPixel(x, y, x < corner && y < corner ? Gdiplus::Color(255, 255, 0, 0) : Gdiplus::Color(255, 0, 0, 255));
    }
  }
  return bitmap.Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
}

bool IsRed(Gdiplus::Bitmap* b, int x, int y) {
  Gdiplus::Color c;
  b->GetPixel(x, y, &c);
  return c.GetR() > 200 && c.GetB() < 60;
}

int Orientation6(IWICBitmapFrameDecode*) { return 6; }

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override { folder = drawertest::NewScratchFolder(L"pictures"); }
  void TearDown() override {
    PreviewPlatform = kRealPreviewPlatform;
    drawertest::RemoveTree(folder);
  }
  std::wstring folder;
};

TEST_F(Pictures, AnInjectedOrientationSixTurnsTheRedCornerToTheTopRight) {
  std::wstring path = folder + L"\\corner.png";
  ASSERT_TRUE(WritePng(path, 40, 20, 6));
  uint32_t w = 0, h = 0;
  Gdiplus::Bitmap* plain = DecodePictureForBox(path, 260, 700, w, h);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(h, 20u);
  EXPECT_EQ(plain->GetWidth(), 40u);  // smaller than the box: not enlarged
  EXPECT_TRUE(IsRed(plain, 1, 1));
  delete plain;

  PreviewPlatform.exifOrientation = Orientation6;
  Gdiplus::Bitmap* turned = DecodePictureForBox(path, 260, 700, w, h);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(w, 20u);
  EXPECT_EQ(h, 40u);
  ASSERT_EQ(turned->GetWidth(), 20u);
  ASSERT_EQ(turned->GetHeight(), 40u);
  EXPECT_TRUE(IsRed(turned, 18, 1));  // turned a quarter clockwise
  EXPECT_FALSE(IsRed(turned, 1, 1));
  EXPECT_FALSE(IsRed(turned, 1, 38));
  delete turned;
  EXPECT_TRUE(ReadImagePixelSize(path, w, h));  // from the header: a PNG has no EXIF orientation
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(h, 20u);
}

// The fixture thumb.jpg (64 × 48 blue, a white block over x 8..40, y 8..30) with an Exif segment
// whose first IFD holds `orientation`.
bool WriteTurnedJpeg(const std::wstring& path, int orientation) {
  std::string jpeg = previewtest::Fixture("thumb.jpg");
  if (jpeg.size() < 4) return false;
  // "Exif\0\0", a little-endian TIFF head and one IFD entry: tag 274, SHORT, 1 value.
  std::string exif("Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
  exif += std::string(1, static_cast<char>(orientation)) + std::string(7, '\0');
  size_t length = exif.size() + 2;
  std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length & 0xFF) + exif;
  return drawertest::WriteBytes(path, jpeg.substr(0, 2) + segment + jpeg.substr(2));
}

bool IsWhite(Gdiplus::Bitmap* b, int x, int y) {
  Gdiplus::Color c;
  b->GetPixel(x, y, &c);
  return c.GetR() > 200 && c.GetG() > 200 && c.GetB() > 200;
}

TEST_F(Pictures, AJpegTurnedByItsExifIsDrawnTheWayItIsLaidOut) {
  std::wstring path = folder + L"\\turned.jpg";
  ASSERT_TRUE(WriteTurnedJpeg(path, 6));
  uint32_t laidW = 0, laidH = 0, w = 0, h = 0;
  ASSERT_TRUE(ReadImagePixelSize(path, laidW, laidH));
  EXPECT_EQ(laidW, 48u);
  EXPECT_EQ(laidH, 64u);
  Gdiplus::Bitmap* turned = DecodePictureForBox(path, 260, 700, w, h);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(w, laidW);
  EXPECT_EQ(h, laidH);
  ASSERT_EQ(turned->GetWidth(), 48u);
  ASSERT_EQ(turned->GetHeight(), 64u);
  // Turned a quarter clockwise, the block lies over x 17..39, y 8..40.
  EXPECT_TRUE(IsWhite(turned, 28, 20));
  EXPECT_FALSE(IsWhite(turned, 10, 20));
  EXPECT_FALSE(IsWhite(turned, 28, 50));
  delete turned;
}

// The small fixture declaring 16384 × 16384: a codec would fill a gigabyte of pixels from it.
TEST_F(Pictures, ASmallFileDeclaringAHugePictureIsNeitherSizedNorDecoded) {
  std::string jpeg = previewtest::Fixture("thumb.jpg");
  size_t frame = jpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  ASSERT_LT(jpeg.size(), 4096u);
  std::wstring path = folder + L"\\declared.jpg";
  ASSERT_TRUE(drawertest::WriteBytes(path, jpeg));
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(ReadImagePixelSize(path, w, h));
  jpeg.replace(frame + 5, 4, std::string("\x40\x00\x40\x00", 4));
  ASSERT_TRUE(drawertest::WriteBytes(path, jpeg));
  EXPECT_FALSE(ReadImagePixelSize(path, w, h));
  EXPECT_EQ(DecodePictureForBox(path, 260, 700, w, h), nullptr);
  EXPECT_EQ(w, 0u);
}

TEST_F(Pictures, ALargePictureIsFittedAndUnreadableFilesGiveNone) {
  std::wstring big = folder + L"\\big.png";
  ASSERT_TRUE(WritePng(big, 1200, 600, 300));
  uint32_t w = 0, h = 0;
  Gdiplus::Bitmap* fitted = DecodePictureForBox(big, 260, 700, w, h);
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->GetWidth(), 260u);
  EXPECT_EQ(fitted->GetHeight(), 130u);
  EXPECT_EQ(w, 1200u);
  EXPECT_TRUE(IsRed(fitted, 10, 10));
  EXPECT_FALSE(IsRed(fitted, 200, 100));
  delete fitted;
  const char* bodies[] = {"", "not a picture at all", "\x89PNG\r\n\x1a\n broken"};
  for (const char* body : bodies) {
    std::wstring path = folder + L"\\bad.png";
    ASSERT_TRUE(drawertest::WriteBytes(path, body));
    EXPECT_EQ(DecodePictureForBox(path, 260, 700, w, h), nullptr) << body;
    EXPECT_EQ(w, 0u);
    EXPECT_FALSE(ReadImagePixelSize(path, w, h));
  }
  EXPECT_EQ(FileToStream(folder + L"\\missing.png"), nullptr);
}

// A w × h BMP of one bit a pixel (stripes): every row is in the file, as in a real one.
bool WriteStripedBmp(const std::wstring& path, uint32_t w, uint32_t h) {
  uint32_t stride = (w + 31) / 32 * 4;
  std::string bytes(14 + 40 + 8, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<uint32_t>(bytes.size()) + stride * h);
  put32(10, static_cast<uint32_t>(bytes.size()));
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  bytes[26] = 1;
  bytes[28] = 1;
  put32(14 + 40 + 4, 0x00FFFFFF);  // colour 1 white, colour 0 black
  for (uint32_t y = 0; y < h; ++y) bytes += std::string(stride, y % 16 < 8 ? '\x0F' : '\xF0');
  return drawertest::WriteBytes(path, bytes);
}

// Counts the decodes whose frame is open at once: each stays open a while.
std::atomic<int> framesOpen{0}, mostFramesOpen{0};
int SlowOrientation(IWICBitmapFrameDecode*) {
  int now = ++framesOpen;
  int most = mostFramesOpen.load();
  while (now > most && !mostFramesOpen.compare_exchange_weak(most, now)) {
  }
  Sleep(400);
  --framesOpen;
  return 1;
}

// Two threads decode at once: two small pictures together, two 24-megapixel ones one after the other.
TEST_F(Pictures, ASecondLargeDecodeWaitsForTheFirst) {
  PreviewPlatform.exifOrientation = SlowOrientation;
  struct Pair {
    uint32_t w, h;
    int most;
  };
  for (Pair pair : {Pair{1000, 1000, 2}, Pair{6000, 4000, 1}}) {
    std::wstring a = folder + L"\\a.bmp", b = folder + L"\\b.bmp";
    ASSERT_TRUE(WriteStripedBmp(a, pair.w, pair.h));
    ASSERT_TRUE(WriteStripedBmp(b, pair.w, pair.h));
    mostFramesOpen = 0;
    auto decode = [](void* path) -> DWORD {
      uint32_t w = 0, h = 0;
      Gdiplus::Bitmap* picture = DecodePictureForBox(*static_cast<std::wstring*>(path), 260, 700, w, h);
      DWORD ok = picture && w > 0 ? 1 : 0;
      delete picture;
      return ok;
    };
    HANDLE threads[2] = {
        CreateThread(nullptr, 0, decode, &a, 0, nullptr),
        CreateThread(nullptr, 0, decode, &b, 0, nullptr),
    };
    ASSERT_NE(threads[0], nullptr);
    ASSERT_NE(threads[1], nullptr);
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE t : threads) {
      DWORD ok = 0;
      GetExitCodeThread(t, &ok);
      EXPECT_EQ(ok, 1u) << pair.w;
      CloseHandle(t);
    }
    EXPECT_EQ(mostFramesOpen.load(), pair.most) << pair.w << " x " << pair.h;
  }
}

// A w × h PNG of one colour, written by GDI+.
bool WriteSolidPng(const std::wstring& path, int w, int h, Gdiplus::Color colour) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat24bppRGB);
  {
    Gdiplus::Graphics g(&bitmap);
    Gdiplus::SolidBrush brush(colour);
    g.FillRectangle(&brush, 0, 0, w, h);
  }
  return bitmap.Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
}

TEST_F(Pictures, TheWallpaperAccentIsSampledFromASmallDecode) {
  std::wstring path = folder + L"\\wall.png";
  ASSERT_TRUE(WriteSolidPng(path, 4800, 3000, Gdiplus::Color(255, 40, 120, 200)));
  Gdiplus::Bitmap* small = DecodeSmallPicture(path, 96);
  ASSERT_NE(small, nullptr);
  EXPECT_LE(std::max(small->GetWidth(), small->GetHeight()), 96u);  // never the whole picture
  EXPECT_GE(small->GetWidth(), 48u);
  delete small;

  const wchar_t* key = L"Control Panel\\Desktop";
  testsupport::RegValue saved = testsupport::ReadRawValue(L"Wallpaper", key);
  ASSERT_TRUE(testsupport::SetString(L"Wallpaper", path, key));
  uint32_t before = WallpaperAccent;
  AccentFromWallpaper();
  uint32_t accent = WallpaperAccent;
  WallpaperAccent = before;
  testsupport::RestoreValue(L"Wallpaper", saved, key);
  EXPECT_EQ(accent, 40u | 120u << 8 | 200u << 16);
}

HBITMAP OnePixelThumbnail(const std::wstring&, int, int) { return CreateBitmap(1, 1, 1, 32, nullptr); }

TEST_F(Pictures, AOnePixelThumbnailCountsAsNone) {
  PreviewPlatform.thumbnail = OnePixelThumbnail;
  uint32_t w = 7, h = 7;
  bool ok = true;
  EXPECT_EQ(LoadShellThumbnail(folder + L"\\x.mp4", 520, 520, w, h, ok), nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(w, 0u);
}

LRESULT CALLBACK QuietProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

const int kW = 374, kH = 780;

// A drawer of pictures shown at rest, with a message-only window that receives the results.
class Peek : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = QuietProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PeekTestSink";
    RegisterClassW(&wc);
    MainWindow = CreateWindowExW(0, L"PeekTestSink", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ApplyDpiMetrics(96);
    PanelPlacement.width = kW;
    PanelPlacement.H = kH;
    folder = drawertest::NewScratchFolder(L"peek");
    DrawerTab tab;
    tab.name = L"Pics";
    tab.category = 1;
    tab.accent = DefaultAccent(0);
    const wchar_t* names[] = {L"a.png", L"b.png", L"broken.png"};
    for (const wchar_t* name : names) {
      std::wstring path = folder + L"\\" + name;
      if (std::wstring(name) == L"broken.png") {
        drawertest::WriteBytes(path, "no picture");
      } else {
        WritePng(path, 300, 200, 50);
      }
      tab.items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 1));
    }
    DrawerTabs.clear();
    DrawerTabs.push_back(tab);
    ++ItemsGeneration;
    CurrentTab = 0;
    PanelAnimation = PanelAnimationRecord();
    PanelAnimation.StripReveal = PanelAnimation.DrawerReveal = 1;
    PanelAnimation.StripTarget = PanelAnimation.DrawerTarget = 1;
    PanelAnimation.PanelTop = TabTop(0);
    PanelAnimation.PanelHeight = PanelHeightFor(kH, 0);
    RebuildVisibleItems();
  }
  void TearDown() override {
    ResetPeek();
    for (int i = 0; i < 1000 && LivePreviewWorkers() > 0; ++i) Sleep(10);
    DrainResults(0);
    ClearPreviewCache();
    ReleasePanelFrame(&frame);
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    DrawerTabs.clear();
    CurrentTab = -1;
    PanelAnimation = PanelAnimationRecord();
    drawertest::RemoveTree(folder);
  }
  int RowOf(const std::wstring& name) {
    for (int r = 0; r < static_cast<int>(ViewIndex.size()); ++r) {
      if (VisibleEntryPath(r) == folder + L"\\" + name) return r;
    }
    return -1;
  }
  // Adds the file `name` of the folder to the drawer, the panel grown by its row; its row.
  int AddItem(const std::wstring& name) {
    DrawerTabs[0].items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 1));
    ++ItemsGeneration;
    RebuildVisibleItems();
    PanelAnimation.PanelHeight = PanelHeightFor(kH, 0);
    return RowOf(name);
  }
  // Hands every result that arrives within `ms` to the peek, as the window does.
  int DrainResults(DWORD ms) {
    int n = 0;
    DWORD start = GetTickCount();
    do {
      MSG msg;
      while (PeekMessageW(&msg, MainWindow, WM_APP_PREVIEW_READY, WM_APP_PREVIEW_READY, PM_REMOVE)) {
        AdoptedRecord r = AdoptPostedRecord(kRecordPreviewResult, msg.lParam);
        if (r.record) {
          AdoptPreviewResult(static_cast<uint64_t>(msg.wParam), r);
          ++n;
        }
      }
      if (n > 0 && LivePreviewWorkers() == 0) break;
      Sleep(10);
    } while (GetTickCount() - start < ms);
    return n;
  }
  void Paint() {
    ReleasePanelFrame(&frame);
    ASSERT_TRUE(CreatePanelFrame(kW, kH, &frame));
    PaintPanel(frame.surface, kW, kH);
    FinishPanelFrame(&frame);
  }
  uint32_t At(int x, int y) const { return frame.bits[y * kW + x] & 0xFFFFFF; }
  std::wstring folder;
  PanelFrame frame;
};

TEST_F(Peek, ThePictureArrivesIsCachedAndIsServedAgainWithoutAWorker) {
  int row = RowOf(L"a.png");
  ASSERT_GE(row, 0);
  OpenPeek(row);
  EXPECT_EQ(PeekKind(), kPreviewImage);
  EXPECT_EQ(PeekState.width, 300u);  // from the header, before the worker answers
  EXPECT_EQ(PeekState.image, nullptr);
  ASSERT_EQ(DrainResults(10000), 1);
  ASSERT_NE(PeekState.image, nullptr);
  EXPECT_EQ(PeekState.caption.substr(0, 12), L"300 \u00D7 200 \u00B7 ");
  ASSERT_EQ(PreviewCache.entries.size(), 1u);
  ResetPeek();
  EXPECT_EQ(PeekState.image, nullptr);
  OpenPeek(row);
  EXPECT_NE(PeekState.image, nullptr);  // from the cache at once
  EXPECT_EQ(DrainResults(300), 0);
  EXPECT_EQ(OutstandingPostedRecords(), 0);
}

TEST_F(Peek, AResultForARowThePointerLeftIsFreedAndNotCached) {
  int a = RowOf(L"a.png"), b = RowOf(L"b.png");
  OpenPeek(a);
  uint64_t first = PeekState.requestId;
  OpenPeek(b);
  ASSERT_GE(DrainResults(10000), 1);
  EXPECT_NE(PeekState.requestId, first);
  EXPECT_NE(PeekState.image, nullptr);
  ASSERT_EQ(PreviewCache.entries.size(), 1u);
  EXPECT_EQ(PreviewCache.entries.front().path, folder + L"\\b.png");
  EXPECT_EQ(OutstandingPostedRecords(), 0);
  EXPECT_LE(PeakPreviewWorkers(), kPreviewWorkerLimit);
}

TEST_F(Peek, AFailedPictureShowsItsTextAndIsCached) {
  int row = RowOf(L"broken.png");
  OpenPeek(row);
  ASSERT_EQ(DrainResults(10000), 1);
  EXPECT_EQ(PeekState.image, nullptr);
  EXPECT_EQ(PeekState.caption, L"Cannot decode this picture");  // the test runs in English
  ASSERT_EQ(PreviewCache.entries.size(), 1u);
  EXPECT_EQ(PreviewCache.entries.front().caption, L"Cannot decode this picture");
}

// A BMP whose header declares 24 × 65535 pixels and that holds only half of their rows (as much as a
// file of that size must hold to be decoded at all): laid out first by that tall aspect, its card takes
// the failure card's size once the decode fails, and the same size when served from the cache.
TEST_F(Peek, AFailedPictureGetsTheFailureCardsSizeNotItsDeclaredAspect) {
  std::string bmp(54 + 72 * 65535u / 2 + 72, '\0');
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) bmp[at + k] = static_cast<char>(v >> (8 * k));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, 54 + 72 * 65535u, 4);  // the size the pixels would need
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 24, 4);
  put(22, 65535, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  const std::wstring name = L"tall.bmp";
  ASSERT_TRUE(drawertest::WriteBytes(folder + L"\\" + name, bmp));
  const int row = AddItem(name);
  ASSERT_GE(row, 0);
  OpenPeek(row);
  ASSERT_EQ(PeekKind(), kPreviewImage);
  Paint();
  const int failureCard = 12 + 150;
  ASSERT_EQ(PeekState.height, 65535u);  // read from the header: laid out tall at first
  EXPECT_GT(PeekHits.popup.bottom - PeekHits.popup.top, 600);
  ASSERT_EQ(DrainResults(10000), 1);
  EXPECT_EQ(PeekState.image, nullptr);
  EXPECT_EQ(PeekState.caption, L"Cannot decode this picture");
  Paint();
  EXPECT_EQ(PeekHits.popup.bottom - PeekHits.popup.top, failureCard);
  ResetPeek();
  OpenPeek(row);
  Paint();
  EXPECT_EQ(PeekState.caption, L"Cannot decode this picture");  // from the cache
  EXPECT_EQ(PeekHits.popup.bottom - PeekHits.popup.top, failureCard);
}

// The pointer on the icon of a row whose name is cut opens the row's peek beside it; the tooltip with
// the full name, 140 ms later, leaves that peek in view.
TEST_F(Peek, TheTooltipOfALongNameLeavesTheRowsPeekInView) {
  const std::wstring name = L"a picture with a name far too long for the row of the drawer.png";
  ASSERT_TRUE(WritePng(folder + L"\\" + name, 300, 200, 50));
  const int row = AddItem(name);
  ASSERT_GE(row, 0);
  PanelLayout l = GatherPanelLayout(kW, kH);
  POINT icon = {Px(l.m, 8) + Px(l.m, 20), ListTopOffset(l, l.bodyTop) + row * l.m.RowHeight + l.m.RowHeight / 2};
  HoverState.hoveredRow = row;
  OpenPeek(row);
  Paint();
  RECT popup = PeekHits.popup;
  ASSERT_GT(popup.bottom, popup.top);
  MapWindowPoints(MainWindow, nullptr, reinterpret_cast<POINT*>(&popup), 2);
  POINT screen = icon;
  ClientToScreen(MainWindow, &screen);
  SetCursorPos(screen.x, screen.y);
  OnTimer(MainWindow, TIMER_HOVER_TIP);
  ASSERT_EQ(TooltipState.text, name);
  RECT tip = {}, overlap = {};
  GetWindowRect(TooltipState.window, &tip);
  EXPECT_FALSE(IntersectRect(&overlap, &tip, &popup)) << tip.left << "," << tip.top << " " << tip.right << ","
                                                     << tip.bottom;
  HideTooltip();
  HoverState.hoveredRow = -1;
}

TEST_F(Peek, APictureHeldByItsWriterIsTriedAgainOnceTheWriterLetsGo) {
  int row = RowOf(L"a.png");
  std::wstring path = folder + L"\\a.png";
  // A writer that shares nothing: the file keeps its final size and time when the writer closes it.
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  OpenPeek(row);
  ASSERT_EQ(DrainResults(10000), 1);
  EXPECT_EQ(PeekState.image, nullptr);
  EXPECT_EQ(PeekState.caption, L"Cannot decode this picture");
  CloseHandle(writer);
  ResetPeek();
  OpenPeek(row);
  EXPECT_EQ(PeekState.caption, L"");  // no failure served from the cache
  ASSERT_EQ(DrainResults(10000), 1);
  EXPECT_NE(PeekState.image, nullptr);
  EXPECT_EQ(PeekState.width, 300u);
}

TEST_F(Peek, AMediaResultWithoutPictureOrTextNamesTheFailure) {
  OpenPeek(RowOf(L"a.png"));
  PeekState.kind = kPreviewMedia;  // as if the row were a media file
  auto* result = new PreviewResult();
  result->kind = kPreviewMedia;
  result->visual = true;
  IssuePostedRecord(kRecordPreviewResult, result, FreePreviewResult);
  AdoptedRecord r = AdoptPostedRecord(kRecordPreviewResult, reinterpret_cast<intptr_t>(result));
  AdoptPreviewResult(PeekState.requestId, r);
  EXPECT_EQ(PeekState.caption, L"Cannot read the media information");
  DrainResults(2000);  // the image worker's own result, now stale
}

TEST_F(Peek, TheCardShowsACheckerboardUntilThePictureArrives) {
  OpenPeek(RowOf(L"a.png"));  // painted before the worker's answer is taken in
  Paint();
  const RECT& card = PeekHits.popup;
  ASSERT_GT(card.right - card.left, 100);
  int grey = 0, white = 0;
  for (int y = card.top + 40; y < card.top + 80; ++y) {
    for (int x = card.left + 10; x < card.left + 60; ++x) {
      grey += At(x, y) == 0xCCCCCC;
      white += At(x, y) == 0xFFFFFF;
    }
  }
  EXPECT_GT(grey, 400);
  EXPECT_GT(white, 400);
  // The card is as tall as the picture's proportions ask: 258 × 200 / 300 = 172.
  EXPECT_EQ(card.bottom - card.top, 12 + 172);
}

TEST_F(Peek, AnEmptyArchiveShowsItsTextInsideItsFace) {
  std::wstring name = L"empty.zip";
  ASSERT_TRUE(drawertest::WriteBytes(folder + L"\\" + name, std::string("PK\x05\x06", 4) + std::string(18, '\0')));
  DrawerTabs[0].items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 22));
  ++ItemsGeneration;
  RebuildVisibleItems();
  PanelAnimation.PanelHeight = PanelHeightFor(kH, 0);  // the panel grows by the new row
  OpenPeek(RowOf(name));
  ASSERT_EQ(PeekKind(), kPreviewArchive);
  EXPECT_EQ(PeekState.caption, L"0 items \u00B7 22 B");
  Paint();
  const RECT& face = PeekHits.popup;
  ASSERT_EQ(face.bottom - face.top, 12 + 26 + 20 + 2);
  // The grey text sits in the row below the header, inside the face's white box (6 px in at the bottom).
  int text = 0;
  for (int y = face.top + 6 + 26; y < face.bottom - 6; ++y) {
    for (int x = face.left + 11; x < face.left + 100; ++x) text += (At(x, y) & 0xFF) < 200;
  }
  EXPECT_GT(text, 20);
}

// A folder whose name ends in "." is listed by its exact name, not as the folder without the dot.
TEST_F(Peek, AFolderNamedWithATrailingDotShowsItsListing) {
  std::wstring name = L"odd folder.";
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder + L"\\" + name).c_str(), nullptr));
  ASSERT_TRUE(drawertest::WriteBytes(L"\\\\?\\" + folder + L"\\" + name + L"\\inner.png", "x"));
  DrawerTabs[0].items.push_back(MakeDrawerItem(folder + L"\\", name, FILE_ATTRIBUTE_DIRECTORY, 0));
  ++ItemsGeneration;
  RebuildVisibleItems();
  ASSERT_GE(RowOf(name), 0);
  OpenPeek(RowOf(name));
  ASSERT_EQ(PeekKind(), kPreviewFolder);
  EXPECT_EQ(PeekEntries, (std::vector<std::wstring>{folder + L"\\" + name + L"\\inner.png"}));
}

TEST_F(Peek, ACardLaidOutForAnotherSizeThanItsPictureIsLaidOutAgain) {
  OpenPeek(RowOf(L"a.png"));
  // Laid out for a turned picture (as a codec's orientation may say); the helper's is 300 × 200.
  PeekState.width = 200;
  PeekState.height = 300;
  Paint();
  // 258 wide at most, so the 200 × 300 picture stands at its own height.
  EXPECT_EQ(PeekHits.popup.bottom - PeekHits.popup.top, 12 + 300);
  ASSERT_EQ(DrainResults(10000), 1);
  EXPECT_EQ(PeekState.width, 300u);
  EXPECT_EQ(PeekState.height, 200u);
  Paint();
  EXPECT_EQ(PeekHits.popup.bottom - PeekHits.popup.top, 12 + 172);
}

// Pixels of `a` and `b` that differ.
int PixelsApart(const PanelFrame& a, const PanelFrame& b) {
  int off = 0;
  for (int i = 0; i < a.width * a.height; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      int d = static_cast<int>((a.bits[i] >> shift) & 0xFF) - static_cast<int>((b.bits[i] >> shift) & 0xFF);
      if (d != 0) {
        ++off;
        break;
      }
    }
  }
  return off;
}

// A picture card drawn on a half-transparent ground, through the kept layer or afresh.
void PaintCardFrame(PanelFrame* frame, bool kept, float top, double f) {
  ASSERT_TRUE(CreatePanelFrame(kW, kH, frame));
  FillPixels(frame->surface, 0, 0, kW, kH, 0x80402010);
  if (kept) {
    PaintKeptPeekCard(frame->surface, 48, top, 260, 12 + 172, f);
  } else {
    PaintPeekCard(frame->surface, 48, top, 260, 12 + 172, f);
  }
  FinishPanelFrame(frame);
}

TEST_F(Peek, AKeptPictureCardEqualsTheCardDrawnAfreshAndFollowsItsInputs) {
  int row = RowOf(L"a.png");
  OpenPeek(row);
  ASSERT_EQ(DrainResults(10000), 1);
  uint64_t serial = PeekState.imageSerial;
  EXPECT_NE(serial, 0u);
  ResetPeek();
  OpenPeek(row);  // from the cache: the same pixels under the same serial
  ASSERT_NE(PeekState.image, nullptr);
  EXPECT_EQ(PeekState.imageSerial, serial);

  struct Case {
    const char* change;
    void (*apply)();
    float top;
    double f;
  };
  const Case cases[] = {
      {"as opened", [] {}, 20, 1},
      {"fade", [] {}, 20, 0.8},
      {"place", [] {}, 44, 0.8},
      {"caption", [] { PeekState.caption = L"another caption"; }, 44, 0.8},
      {"a green picture under a new serial",
       [] {
         using namespace Gdiplus::DllExports;
         GdipDisposeImage(static_cast<Gdiplus::GpImage*>(PeekState.image));
         Gdiplus::GpBitmap* green = nullptr;
         GdipCreateBitmapFromScan0(300, 200, 0, PixelFormat32bppARGB, nullptr, &green);
         Gdiplus::GpGraphics* g = nullptr;
         GdipGetImageGraphicsContext(green, &g);
         GdipGraphicsClear(g, 0xFF00C800);
         GdipDeleteGraphics(g);
         PeekState.image = green;
         ++PeekState.imageSerial;
       },
       44, 0.8},
      {"no picture",
       [] {
         Gdiplus::DllExports::GdipDisposeImage(static_cast<Gdiplus::GpImage*>(PeekState.image));
         PeekState.image = nullptr;
       },
       44, 0.8},
      {"a media card, drawn afresh", [] { PeekState.kind = kPreviewMedia; }, 44, 0.8},
  };
  PanelFrame before;
  for (const Case& c : cases) {
    c.apply();
    PanelFrame first, kept, fresh;
    PaintCardFrame(&first, true, c.top, c.f);
    PaintCardFrame(&kept, true, c.top, c.f);  // from the layer the first paint kept
    PaintCardFrame(&fresh, false, c.top, c.f);
    EXPECT_EQ(PixelsApart(kept, fresh), 0) << c.change;
    if (before.bits) {
      EXPECT_GT(PixelsApart(before, fresh), 100) << c.change;
    }
    ReleasePanelFrame(&before);
    ReleasePanelFrame(&first);
    ReleasePanelFrame(&kept);
    before = fresh;
  }
  ReleasePanelFrame(&before);
}

// An archive face painted again over the same panel is a copy of its last drawing, and its lines and
// icons are kept from earlier faces. Whatever changes (the pixels under it, its rows' colours, its
// caption, the fade), at 96 and 192 dpi, the face painted through the copy, and the face painted from
// what the face before it kept, equal the face drawn afresh through GDI+ with nothing kept.
TEST_F(Peek, AKeptArchiveFaceEqualsTheFaceDrawnAfresh) {
  const std::wstring name = L"names.zip";  // folders, Chinese names, a long name, a row too deep for its name
  std::string source = previewtest::FixturePath("names.zip");
  ASSERT_TRUE(CopyFileW(std::wstring(source.begin(), source.end()).c_str(), (folder + L"\\" + name).c_str(), FALSE));
  DrawerTabs[0].items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 22));
  ++ItemsGeneration;
  struct Case {
    const char* change;
    void (*apply)();
  };
  const Case cases[] = {
      {"as opened", [] {}},
      {"the row under it made current", [] { CurrentRow = PeekState.index; }},
      {"a filter colours rows", [] { PeekState.listingFilter = L"文档"; }},
      {"another caption", [] { PeekState.caption = L"38 项 · 1 KB"; }},
      {"fade", [] { PanelAnimation.DrawerReveal = 0.8; }},
  };
  for (int dpi : {96, 192}) {
    const int W = MulDiv(kW, dpi, 96), H = MulDiv(kH, dpi, 96);
    ApplyDpiMetrics(dpi);
    PanelPlacement.width = W;
    PanelPlacement.H = H;
    PanelAnimation.DrawerReveal = 1;
    PanelAnimation.PanelTop = TabTop(0);
    PanelAnimation.PanelHeight = PanelHeightFor(H, 0);
    RebuildVisibleItems();
    ResetPeek();
    OpenPeek(RowOf(name));
    ASSERT_EQ(PeekKind(), kPreviewArchive);
    ASSERT_EQ(PeekState.archiveEntryCount, 38);  // the folder entry is not a name
    auto paint = [&](PanelFrame* f) {
      ASSERT_TRUE(CreatePanelFrame(W, H, f));
      PaintPanel(f->surface, W, H);
      FinishPanelFrame(f);
    };
    PanelFrame before;
    for (const Case& c : cases) {
      c.apply();
      PanelFrame first, again, fresh;
      paint(&first);
      int replays = KeptPeekFaceReplays();
      paint(&again);
      EXPECT_EQ(KeptPeekFaceReplays(), replays + 1) << c.change << " " << dpi;
      ForgetKeptPeekFace();
      ClearTextCache();
      ClearFileTypeIcons();
      paint(&fresh);
      EXPECT_EQ(PixelsApart(first, fresh), 0) << c.change << " " << dpi;
      EXPECT_EQ(PixelsApart(again, fresh), 0) << c.change << " " << dpi;
      if (before.bits) {
        EXPECT_GT(PixelsApart(before, fresh), 100) << c.change << " " << dpi;
      }
      ReleasePanelFrame(&before);
      ReleasePanelFrame(&first);
      ReleasePanelFrame(&again);
      before = fresh;
    }
    ReleasePanelFrame(&before);
  }
}

// A row nested deeper than the popup is wide (names.zip holds a chain of 16 folders) is cut at the
// popup's edge: nothing of its icon or name lands right of the popup.
TEST_F(Peek, ADeepRowDrawsNothingRightOfThePopup) {
  const std::wstring name = L"names.zip";
  std::string source = previewtest::FixturePath("names.zip");
  ASSERT_TRUE(CopyFileW(std::wstring(source.begin(), source.end()).c_str(), (folder + L"\\" + name).c_str(), FALSE));
  DrawerTabs[0].items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 22));
  ++ItemsGeneration;
  for (int dpi : {96, 192}) {
    const int W = MulDiv(kW, dpi, 96), H = MulDiv(kH, dpi, 96);
    ApplyDpiMetrics(dpi);
    PanelPlacement.width = W;
    PanelPlacement.H = H;
    PanelAnimation.PanelTop = TabTop(0);
    PanelAnimation.PanelHeight = PanelHeightFor(H, 0);
    RebuildVisibleItems();
    int row = RowOf(name);
    HoverState.hoveredRow = row;  // the row looks the same with and without its peek
    PanelFrame bare, peeked;
    ResetPeek();
    ASSERT_TRUE(CreatePanelFrame(W, H, &bare));
    PaintPanel(bare.surface, W, H);
    FinishPanelFrame(&bare);
    OpenPeek(row);
    ASSERT_EQ(PeekKind(), kPreviewArchive);
    ASSERT_TRUE(CreatePanelFrame(W, H, &peeked));
    PaintPanel(peeked.surface, W, H);
    FinishPanelFrame(&peeked);
    const RECT popup = PeekHits.popup;
    ASSERT_LT(popup.right, W);
    int inside = 0, right = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        bool changed = bare.bits[y * W + x] != peeked.bits[y * W + x];
        if (x > popup.right) right += changed;
        if (x < popup.right && y >= popup.top && y < popup.bottom) inside += changed;
      }
    }
    EXPECT_EQ(right, 0) << dpi;
    EXPECT_GT(inside, 1000) << dpi;
    HoverState.hoveredRow = -1;
    ReleasePanelFrame(&bare);
    ReleasePanelFrame(&peeked);
  }
}

}  // namespace

namespace {

// The popup's kept box: after other boxes it still equals the box drawn afresh through GDI+.
TEST(PopupBox, KeptBoxEqualsTheBoxDrawnAfresh) {
  const int W = 300, H = 400;
  const uint32_t fill = ToArgb(0xFFFFFF, 250), outline = ToArgb(0x2C2420, 70);
  const Gdiplus::RectF boxes[] = {{48.5f, 20, 258, 300}, {48.5f, 20, 258, 360}, {48.5f, 44, 258, 300},
                                  {48.5f, 20, 258, 300}};
  for (const Gdiplus::RectF& box : boxes) {
    PanelFrame kept, fresh;
    ASSERT_TRUE(CreatePanelFrame(W, H, &kept));
    ASSERT_TRUE(CreatePanelFrame(W, H, &fresh));
    FillAndOutlineRoundRect(kept.surface, box, 6, fill, outline);
    FillRoundRectArgb(fresh.surface, box, 6, fill);
    DrawRoundRectArgb(fresh.surface, box, 6, outline, 1);
    FinishPanelFrame(&kept);
    FinishPanelFrame(&fresh);
    int off = 0, shown = 0;
    for (int i = 0; i < W * H; ++i) {
      uint32_t p = kept.bits[i], q = fresh.bits[i];
      shown += q != 0;
      for (int shift = 0; shift < 32; shift += 8) {
        int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        if (d > 1 || d < -1) {
          ++off;
          break;
        }
      }
    }
    EXPECT_GT(shown, 1000);
    EXPECT_EQ(off, 0) << box.Y << " " << box.Height;
    ReleasePanelFrame(&kept);
    ReleasePanelFrame(&fresh);
  }
}

}  // namespace
