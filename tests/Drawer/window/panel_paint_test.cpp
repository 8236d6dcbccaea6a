// The panel painter into an off-screen frame: premultiplied pixels, input catchers, what shows
// while collapsed, fonts that never fail, glyphs, the logo and the wallpaper accent.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_layout.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/ui_fonts.h"
#include "common/utf.h"
#include "tests/support/gdiplus_environment.h"
#include "tests/support/test_registry.h"

namespace {

::testing::Environment* const gdiplusEnv =
    ::testing::AddGlobalTestEnvironment(new testsupport::GdiplusEnvironment([] { ApplyDpiMetrics(96); }));

const int kW = 374, kH = 780;

uint32_t A(uint32_t p) { return p >> 24; }

// The COLORREF of a premultiplied pixel.
uint32_t Unpremultiplied(uint32_t p) {
  uint32_t a = A(p);
  if (a == 0) return 0;
  uint32_t r = ((p >> 16) & 0xFF) * 255 / a, g = ((p >> 8) & 0xFF) * 255 / a, b = (p & 0xFF) * 255 / a;
  return r | g << 8 | b << 16;
}

// Every channel within `tolerance`.
bool Near(uint32_t x, uint32_t y, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((x >> shift) & 0xFF) - static_cast<int>((y >> shift) & 0xFF);
    if (d < -tolerance || d > tolerance) return false;
  }
  return true;
}

int Luma(uint32_t c) { return ((c & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + ((c >> 16) & 0xFF)) / 10; }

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
    HoverState = HoverRecord();
    PointerState = PointerRecord();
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
  uint32_t ColorAt(int x, int y) const { return Unpremultiplied(At(x, y)); }
  void ShowStrip() {
    PanelAnimation.StripReveal = PanelAnimation.StripTarget = 1;
  }
  // Left edge and width of the tabs and of the "+" at rest.
  int TabLeft() const { return kW - PanelMetrics.StripWidth + 9; }
  int TabWidth() const { return PanelMetrics.StripWidth - 15; }
  // First row from `from` down whose alpha reaches `alpha` in column x; -1 when none up to `to`.
  int FirstRowWithAlpha(int x, int from, int to, uint32_t alpha) const {
    for (int y = from; y < to; ++y) {
      if (A(At(x, y)) >= alpha) return y;
    }
    return -1;
  }
  // Pixels of the box clearly darker than the tab behind them (text).
  int DarkPixels(int x0, int y0, int w, int h) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y) {
      for (int x = x0; x < x0 + w; ++x) n += A(At(x, y)) >= 150 && Luma(ColorAt(x, y)) < 170;
    }
    return n;
  }
  // The width GDI+ measures for a text in Bold13, on a surface of its own.
  static float Bold13Width(const std::wstring& text) {
    PanelFrame scratch;
    if (!CreatePanelFrame(8, 8, &scratch)) return 0;
    float w = MeasureTextLine(scratch.surface, text, UiFonts.Bold13).Width;
    ReleasePanelFrame(&scratch);
    return w;
  }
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

// Only the edge handle shows; beside it the edge column takes the pointer, invisible, over the strip.
TEST_F(PanelPaint, CollapsedShowsOnlyTheEdgeHandle) {
  Paint();
  ExpectPremultiplied();
  const PanelMetricsRecord& m = PanelMetrics;
  int centre = EdgeHandleCentre(m, kH, 4);
  int top = TabStripTop(m, kH, 4), bottom = top + TabStripHeight(m, 4);
  int shown = 0, outside = 0, caught = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint32_t a = A(At(x, y));
      if (!a) continue;
      bool inColumn = x >= kW - 15 && y >= std::min(top - 10, centre - 52) && y < std::max(bottom + 10, centre + 52);
      if (a == 1 && inColumn) {
        ++caught;
        continue;
      }
      ++shown;
      if (x < kW - 16 || x > kW - 5 || y < centre - 53 || y > centre + 53) ++outside;
    }
  }
  EXPECT_GT(shown, 300);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(caught, 0);
  EXPECT_GE(A(At(kW - 10, centre)), 200u);  // the dot
  for (int y : {top, centre, bottom - 1}) EXPECT_EQ(A(At(kW - 1, y)), 1u) << y;  // the last column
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

TEST_F(PanelPaint, HoveredTabLiftsAndTakesMoreAccent) {
  ShowStrip();
  for (DrawerTab& tab : DrawerTabs) tab.name = L"Ab";  // a longer name may run past the tab's edges
  const PanelMetricsRecord& m = PanelMetrics;
  const int top = TabTop(m, kH, 4, 1), x = TabLeft() + 5;
  const uint32_t base = BlendColor(0xFFFFFF, WallpaperTint, 42), accent = DrawerTabs[1].accent;
  Paint();
  const int edge = FirstRowWithAlpha(kW - 20, top - 6, top + 10, 120);
  EXPECT_NEAR(edge, top, 1);
  const int next = TabTop(m, kH, 4, 2), nextEdge = FirstRowWithAlpha(kW - 20, next - 6, next + 10, 120);
  EXPECT_TRUE(Near(ColorAt(x, top + 8), BlendColor(base, accent, 9), 4)) << std::hex << ColorAt(x, top + 8);
  HoverState.hoveredTab = 1;
  Paint();
  EXPECT_EQ(FirstRowWithAlpha(kW - 20, top - 6, top + 10, 120), edge - 2);
  EXPECT_TRUE(Near(ColorAt(x, top + 6), BlendColor(base, accent, 16), 4)) << std::hex << ColorAt(x, top + 6);
  // Only the hovered tab moves.
  EXPECT_EQ(FirstRowWithAlpha(kW - 20, next - 6, next + 10, 120), nextEdge);
}

TEST_F(PanelPaint, OpenTabHasAGlowAndAnOutline) {
  ShowStrip();
  const PanelMetricsRecord& m = PanelMetrics;
  const int mid = TabTop(m, kH, 4, 1) + 8, left = TabLeft();
  const uint32_t accent = DrawerTabs[1].accent;
  Paint();
  const uint32_t shadowAlpha = A(At(left - 3, mid));
  EXPECT_LE(shadowAlpha, 12u);
  EXPECT_FALSE(Near(ColorAt(left, mid), BlendColor(accent, 0xFFFFFF, 38), 6));

  CurrentTab = 1;
  PanelAnimation.DrawerReveal = 1;  // an open drawer
  PanelAnimation.DrawerTarget = 1;
  PanelAnimation.PanelTop = kH - 320;  // the body and its shadow kept clear of the tab
  PanelAnimation.PanelHeight = 300;
  Paint();
  // Four accent layers just outside the tab, where a closed tab has only its faint shadow.
  EXPECT_GE(A(At(left - 3, mid)), 20u);
  EXPECT_TRUE(Near(ColorAt(left - 3, mid), accent, 12)) << std::hex << ColorAt(left - 3, mid);
  // The 2-px outline on the tab's left edge.
  EXPECT_GE(A(At(left, mid)), 240u);
  EXPECT_TRUE(Near(ColorAt(left, mid), BlendColor(accent, 0xFFFFFF, 38), 6)) << std::hex << ColorAt(left, mid);
}

TEST_F(PanelPaint, BadgeOnlyForTabsWithItems) {
  ShowStrip();
  const PanelMetricsRecord& m = PanelMetrics;
  const int badgeTop = TabTop(m, kH, 4, 0) + m.TabHeight - 22;
  SetTabs(4, 0);
  Paint();
  EXPECT_EQ(DarkPixels(TabLeft(), badgeTop, TabWidth(), 15), 0);
  SetTabs(4, 7);
  Paint();
  EXPECT_GT(DarkPixels(TabLeft(), badgeTop, TabWidth(), 15), 3);
}

// A long name with a count is cut to the room above the badge: in the badge's box the tab shows
// exactly what it shows with no name at all, and the name still shows above it.
TEST_F(PanelPaint, TheBadgeIsNeverDrawnOverItsName) {
  ShowStrip();
  for (int dpi : {96, 192}) {
    for (const wchar_t* name : {L"Documents", L"Audio & video", L"Shortcut", L"Inbox renamed"}) {
      SetTabs(4, 12);
      DrawerTabs[1].name = name;
      Paint(dpi);
      const PanelMetricsRecord m = StripMetrics(kH);
      const int left = kW - m.StripWidth + Px(m, 9), width = m.StripWidth - Px(m, 15);
      const int top = TabTop(m, kH, 4, 1), badgeTop = top + m.TabHeight - Px(m, 22);
      const std::string what = WideToUtf8(name) + " dpi " + std::to_string(dpi);
      EXPECT_GT(DarkPixels(left, top, width, badgeTop - top), 20) << what;
      std::vector<uint32_t> named;
      for (int y = badgeTop; y < badgeTop + Px(m, 15); ++y) {
        for (int x = left; x < left + width; ++x) named.push_back(At(x, y));
      }
      DrawerTabs[1].name.clear();
      Paint(dpi);
      int differ = 0;
      size_t k = 0;
      for (int y = badgeTop; y < badgeTop + Px(m, 15); ++y) {
        for (int x = left; x < left + width; ++x) differ += named[k++] != At(x, y);
      }
      EXPECT_EQ(differ, 0) << what;
    }
  }
  ApplyDpiMetrics(96);
}

TEST_F(PanelPaint, DropMarkerSitsHalfAGapAboveItsSlot) {
  ShowStrip();
  const PanelMetricsRecord& m = PanelMetrics;
  PointerState.TabDragActive = true;
  PointerState.PressedTab = 2;
  struct Case {
    int slot;
    int pressed;
    uint32_t color;
  } cases[] = {{0, 2, DrawerTabs[2].accent}, {2, 2, DrawerTabs[2].accent}, {0, 9, LightenAccent()}};
  for (const Case& c : cases) {
    PointerState.DropSlot = c.slot;
    PointerState.PressedTab = c.pressed;
    Paint();
    int y = TabTop(m, kH, 4, c.slot) - 3;
    EXPECT_GE(A(At(kW - 20, y)), 225u) << c.slot;
    EXPECT_TRUE(Near(ColorAt(kW - 20, y), c.color, 3)) << c.slot << " " << std::hex << ColorAt(kW - 20, y);
    EXPECT_TRUE(Near(ColorAt(kW - m.StripWidth + 4, y), c.color, 3)) << c.slot;  // from 3 px into the strip
    EXPECT_LE(A(At(kW - 20, y - 3)), 40u) << c.slot;                           // 3 px high
  }
  PointerState.DropSlot = 0;
  PointerState.PressedTab = 2;
  PointerState.DropOutside = true;  // left of the strip: no marker
  Paint();
  EXPECT_LE(A(At(kW - 20, TabTop(m, kH, 4, 0) - 3)), 40u);
}

TEST_F(PanelPaint, AddButtonDarkensWhenHovered) {
  ShowStrip();
  const PanelMetricsRecord& m = PanelMetrics;
  const int top = TabTop(m, kH, 4, 4), left = TabLeft();
  auto darkest = [&] {
    uint32_t best = 0xFFFFFF;
    for (int y = top; y < top + m.AddButtonHeight; ++y) {
      for (int x = left; x < left + TabWidth(); ++x) {
        if (A(At(x, y)) >= 250 && Luma(ColorAt(x, y)) < Luma(best)) best = ColorAt(x, y);
      }
    }
    return best;
  };
  Paint();
  EXPECT_NEAR(static_cast<int>(A(At(left + 3, top + 3))), 182, 3);
  EXPECT_TRUE(Near(darkest(), 0x877D78, 3)) << std::hex << darkest();
  HoverState.hoveredTab = -2;
  Paint();
  EXPECT_NEAR(static_cast<int>(A(At(left + 3, top + 3))), 236, 3);
  EXPECT_TRUE(Near(darkest(), 0x26201E, 3)) << std::hex << darkest();
}

// With nine drawers on an 800-px screen the tabs stand 80 px apart: each name, drawn alone, stays
// within its own tab (the ellipsis cuts what is longer), and a short name shows whole.
TEST_F(PanelPaint, TabNamesStayInTheirTabAtEveryPitch) {
  ShowStrip();
  SetTabs(9, 0);  // no badges
  const int n = 9;
  const PanelMetricsRecord m = FitTabStrip(PanelMetrics, kH, n);
  ASSERT_EQ(m.TabHeight + m.TabGap, 80);
  // Rows of the strip above the "+" that hold dark (text) pixels.
  auto textRows = [&](int& first, int& last) {
    first = last = -1;
    const int count = static_cast<int>(DrawerTabs.size());
    for (int y = 0; y < TabTop(FitTabStrip(PanelMetrics, kH, count), kH, count, count); ++y) {
      if (DarkPixels(TabLeft(), y, TabWidth(), 1) == 0) continue;
      if (first < 0) first = y;
      last = y;
    }
  };
  const wchar_t* names[] = {L"Documents", L"Images", L"Music & Audio", L"A drawer with a very long name"};
  for (int i : {1, 4, 8}) {
    for (const wchar_t* name : names) {
      for (DrawerTab& tab : DrawerTabs) tab.name.clear();
      DrawerTabs[static_cast<size_t>(i)].name = name;
      Paint();
      int first = 0, last = 0;
      textRows(first, last);
      const int top = TabTop(m, kH, n, i);
      const std::string what = std::to_string(i) + " " + WideToUtf8(name);
      ASSERT_GE(first, 0) << what;
      EXPECT_GE(first, top) << what;
      EXPECT_LT(last, top + m.TabHeight) << what;
    }
  }
  // Short names at both pitches and at 96 and 192 dpi show whole: their text runs longer than the
  // name without its last character measures.
  const struct {
    int dpi, tabs;
  } sizes[] = {{96, 4}, {96, 9}, {192, 4}};
  for (auto [dpi, tabs] : sizes) {
    for (const std::wstring name : {L"\u6587\u6863", L"R&D", L"Inbox"}) {
      SetTabs(tabs, 0);
      for (DrawerTab& tab : DrawerTabs) tab.name.clear();
      DrawerTabs[2].name = name;
      Paint(dpi);
      int first = 0, last = 0;
      textRows(first, last);
      float cut = Bold13Width(name.substr(0, name.size() - 1));
      EXPECT_GT(last - first + 1, static_cast<int>(cut)) << WideToUtf8(name) << " dpi " << dpi << " tabs " << tabs;
    }
  }
  ApplyDpiMetrics(96);
}

// The resting strip is put together from what earlier frames kept; whatever changed between them,
// it must equal the strip drawn afresh, pixel for pixel.
TEST_F(PanelPaint, KeptStripEqualsTheStripDrawnAfresh) {
  ShowStrip();
  SetTabs(6, 3);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"at rest", [] {}},
      {"tab 2 lifted", [] { HoverState.hoveredTab = 2; }},
      {"tab 3 lifted", [] { HoverState.hoveredTab = 3; }},
      {"tab 3 open", [] {
         CurrentTab = 3;
         PanelAnimation.DrawerReveal = PanelAnimation.DrawerTarget = 1;
       }},
      {"a count changes", [] { DrawerTabs[4].items.resize(120); }},
      {"a name changes", [] { DrawerTabs[0].name = L"Post"; }},
      {"\"+\" lifted", [] { HoverState.hoveredTab = -2; }},
      {"last tab lifted", [] { HoverState.hoveredTab = 5; }},
      {"back at rest", [] { HoverState.hoveredTab = -1; }},
  };
  for (const Step& step : steps) {
    step.change();
    Paint();
    std::vector<uint32_t> kept(frame.bits, frame.bits + kW * kH);
    ClearTabStripCache();
    Paint();
    int differ = 0;
    for (int i = 0; i < kW * kH; ++i) differ += kept[static_cast<size_t>(i)] != frame.bits[i];
    EXPECT_EQ(differ, 0) << step.what;
  }
}

// A resting strip drawn anew once the cache is full goes into the storage of the strip it replaces:
// the system is asked for no new pages, also when the pages kept for reuse are all of other sizes,
// and the strip is the one drawn afresh.
TEST_F(PanelPaint, RecomposedStripReusesTheReplacedStorage) {
  ShowStrip();
  SetTabs(6, 3);
  ClearTabStripCache();
  {
    std::vector<PixelLayer> odd(8);  // dropped, they fill the blocks kept for reuse
    for (size_t k = 0; k < odd.size(); ++k) odd[k].pixels.assign(17000 + 1024 * k, 0);
  }
  size_t requests = 0;
  for (int variant = 0; variant < 44; ++variant) {
    DrawerTabs[0].items.resize(static_cast<size_t>(10 + variant));  // a strip and slices the cache does not hold
    Paint(192);
    if (variant == 35) requests = LayerPageRequests();  // as many strips and slices kept as are kept
    if (variant > 35) {
      EXPECT_EQ(LayerPageRequests(), requests) << "variant " << variant;
    }
  }
  std::vector<uint32_t> kept(frame.bits, frame.bits + kW * kH);
  ClearTabStripCache();
  Paint(192);
  int differ = 0;
  for (int i = 0; i < kW * kH; ++i) differ += kept[static_cast<size_t>(i)] != frame.bits[i];
  EXPECT_EQ(differ, 0);
}

void DrawWholeShell(DrawSurface& layer, const void* context) {
  const auto* args = static_cast<const std::pair<const PanelLayout*, const BodyFrame*>*>(context);
  DrawBodyShell(layer, *args->first, *args->second);
}

// The open drawer's body at rest at `height` (96-dpi px) in a W × H frame, with the layout around it.
struct ShellCase {
  PanelLayout l;
  BodyFrame b;
  int W = 0, H = 0;
};
ShellCase RestingBody(int dpi, int height, bool strong) {
  ApplyDpiMetrics(dpi);
  ShellCase c;
  c.W = kW * dpi / 96;
  c.H = kH * dpi / 96;
  PanelPlacement.H = c.H;
  c.l = GatherPanelLayout(c.W, c.H);
  c.b.drawer = 1;
  c.b.top = static_cast<float>(TabTop(1));
  c.b.h = static_cast<float>(height * dpi / 96);
  c.b.right = static_cast<float>(c.W - c.l.m.StripWidth);
  c.b.accent = DrawerTabs[1].accent;
  c.b.strong = strong;
  return c;
}

// The shell GDI+ draws in one go into a layer around the body, as the frame shows it.
std::vector<uint32_t> GdiplusShell(const ShellCase& c, PanelFrame* frame) {
  ReleasePanelFrame(frame);
  if (!CreatePanelFrame(c.W, c.H, frame)) return {};
  PixelLayer drawn;
  std::pair<const PanelLayout*, const BodyFrame*> args(&c.l, &c.b);
  const int margin = Px(c.l.m, 18), x = -margin, y = static_cast<int>(c.b.top) - margin;
  if (!RenderLayer(x, y, static_cast<int>(c.b.right) + 2 * margin, static_cast<int>(c.b.h) + 2 * margin + 1,
                   DrawWholeShell, &args, &drawn)) {
    return {};
  }
  BlendLayer(frame->surface, drawn, x, y, 255);
  FinishPanelFrame(frame);
  return std::vector<uint32_t>(frame->bits, frame->bits + static_cast<size_t>(c.W) * c.H);
}

// The shell the painter gives for the case, in the frame's pixels.
void PaintedShell(const ShellCase& c, PanelFrame* frame) {
  ReleasePanelFrame(frame);
  if (!CreatePanelFrame(c.W, c.H, frame)) return;
  PaintBodyShell(frame->surface, c.l, c.b);
  FinishPanelFrame(frame);
}

// Pixels whose channels differ from `want` by more than `levels`; the first one's place in *first.
int PixelsOff(const uint32_t* got, const std::vector<uint32_t>& want, int levels, int W, std::string* first) {
  int off = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      int d = std::abs(static_cast<int>((got[i] >> shift) & 0xFF) - static_cast<int>((want[i] >> shift) & 0xFF));
      if (d > levels) {
        if (off++ == 0) *first = std::to_string(i % W) + "," + std::to_string(i / W);
        break;
      }
    }
  }
  return off;
}

// The resting shell of every height the panel takes while it grows and shrinks is, pixel for pixel,
// the shell GDI+ draws, with the pointer off and on the body, after a growth and before any.
TEST_F(PanelPaint, RestingShellOfEachHeightIsTheGdiplusDrawing) {
  ShowStrip();
  CurrentTab = 1;
  PanelAnimation.DrawerReveal = PanelAnimation.DrawerTarget = 1;
  for (int dpi : {96, 192, 96}) {
    PanelAnimation.MorphProgress = dpi == 192 ? 1 : 0;
    ClearBodyShellCache();
    for (int height : {120, 121, 333, 96, 560}) {
      for (bool strong : {false, true}) {
        ShellCase c = RestingBody(dpi, height, strong);
        std::vector<uint32_t> want = GdiplusShell(c, &frame);
        ASSERT_FALSE(want.empty());
        PaintedShell(c, &frame);
        std::string first;
        EXPECT_EQ(PixelsOff(frame.bits, want, 0, c.W, &first), 0)
            << dpi << " dpi, height " << height << (strong ? ", strong" : "") << ": first at " << first;
      }
    }
  }
}

// While the panel grows or shrinks, each frame's shell stays within 8 levels of the shell GDI+ draws
// at that height (an edge or a corner in the wrong row would be off by far more), and is made from a
// kept shell rather than drawn; the frame at the end is the resting shell, pixel for pixel.
TEST_F(PanelPaint, ShellOfAGrowingPanelFollowsItsHeight) {
  ShowStrip();
  CurrentTab = 1;
  PanelAnimation.DrawerReveal = PanelAnimation.DrawerTarget = 1;
  struct Growth {
    int dpi, from, to;
  };
  for (const Growth& g : {Growth{96, 110, 560}, Growth{96, 560, 140}, Growth{192, 120, 420}}) {
    ClearBodyShellCache();
    PanelAnimation.MorphProgress = 1;
    PaintedShell(RestingBody(g.dpi, g.from, false), &frame);  // at rest where the growth starts
    ShellCase end = RestingBody(g.dpi, g.to, false);
    PanelAnimation.MorphEndTop = end.b.top;
    PanelAnimation.MorphEndHeight = end.b.h;
    for (int k = 1; k < 14; ++k) {
      double p = k / 14.0, eased = p * p * (3 - 2 * p);
      int height = static_cast<int>(g.from + (g.to - g.from) * eased);
      PanelAnimation.MorphProgress = p;
      ShellCase c = RestingBody(g.dpi, height, false);
      std::vector<uint32_t> want = GdiplusShell(c, &frame);
      ASSERT_FALSE(want.empty());
      PaintedShell(c, &frame);
      std::string first;
      EXPECT_EQ(PixelsOff(frame.bits, want, 8, c.W, &first), 0)
          << g.dpi << " dpi, " << g.from << " to " << g.to << ", step " << k << ": first at " << first;
      if (height != g.from && height != g.to) {
        EXPECT_GT(PixelsOff(frame.bits, want, 0, c.W, &first), 0) << "step " << k << " drawn, not made from a kept shell";
      }
    }
    PanelAnimation.MorphProgress = 1;
    std::vector<uint32_t> want = GdiplusShell(end, &frame);
    PaintedShell(end, &frame);
    std::string first;
    EXPECT_EQ(PixelsOff(frame.bits, want, 0, end.W, &first), 0) << g.dpi << " dpi, at rest: first at " << first;
  }
  PanelAnimation = PanelAnimationRecord();
}

TEST(PanelPresent, ChangedPixelsBoundTheDifferingBand) {
  const int w = 7, h = 5;
  struct Case {
    std::vector<int> changed;  // pixel indices set in the new frame
    bool any;
    RECT want;
  } cases[] = {
      {{}, false, {}},
      {{0}, true, {0, 0, 1, 1}},
      {{w * h - 1}, true, {w - 1, h - 1, w, h}},
      {{2 * w + 3}, true, {3, 2, 4, 3}},
      {{w + 5, 3 * w + 1}, true, {1, 1, 6, 4}},
      {{w, 2 * w - 1}, true, {0, 1, w, 2}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> last(w * h, 0x80404040u), now = last;
    for (int i : c.changed) now[i] = 0xFF000000u;
    RECT got = {-1, -1, -1, -1};
    ASSERT_EQ(ChangedPixels(now.data(), last.data(), w, h, &got), c.any) << c.changed.size();
    if (!c.any) continue;
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.bottom, c.want.bottom);
  }
}

TEST(PanelRender, NothingIsPaintedWhileAMenuIsOpen) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PanelMenuOpenTest";
  RegisterClassW(&wc);
  MainWindow = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, wc.lpszClassName, L"t", WS_POPUP,
                               0, 0, 40, 200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(MainWindow);
  ApplyDpiMetrics(96);
  PanelPlacement = PanelPlacementRecord();
  PanelAnimation = PanelAnimationRecord();
  MenuOpen = true;
  RenderPanel();
  EXPECT_EQ(PanelPlacement.PlacementCount, 0);  // not even placed
  EXPECT_FALSE(IsWindowVisible(MainWindow));
  MenuOpen = false;
  RenderPanel();
  EXPECT_EQ(PanelPlacement.PlacementCount, 1);
  EXPECT_TRUE(IsWindowVisible(MainWindow));
  DestroyWindow(MainWindow);
  MainWindow = nullptr;
  PanelPlacement = PanelPlacementRecord();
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
  ReleasePanelFrame(&f);
}

TEST(DrawingKit, EachCategoryDrawsItsOwnGlyph) {
  // 24 x 24 at 96 dpi: unit 6 px, the glyph box from (6, 6) to (18, 18). Pixels that its shapes cover
  // and pixels that they leave empty, which the other glyphs cover.
  struct Point {
    int x, y;
  };
  struct Case {
    int category;
    std::vector<Point> inked, empty;
  } cases[] = {
      {-1, {{8, 8}, {15, 8}, {8, 15}, {15, 15}}, {{11, 8}, {8, 11}, {11, 11}}},
      {0, {{6, 12}, {12, 9}, {12, 13}, {18, 12}}, {{12, 11}, {7, 12}, {14, 4}}},
      {1, {{6, 12}, {12, 9}, {11, 15}}, {{8, 9}, {15, 9}, {15, 12}}},
      {2, {{6, 12}, {11, 12}}, {{6, 6}, {17, 17}, {8, 12}}},
      {3, {{6, 12}, {11, 9}, {12, 16}}, {{8, 10}, {15, 12}}},
      {4, {{6, 12}, {14, 9}, {8, 7}}, {{12, 12}, {14, 12}}},
      {5, {{6, 12}, {17, 9}}, {{17, 15}, {8, 12}, {6, 6}}},
      {6, {{6, 12}, {14, 4}, {18, 12}}, {{12, 12}, {8, 4}}},
      {7, {{7, 12}, {12, 12}, {16, 12}}, {{6, 6}, {12, 8}, {9, 12}}},
      {100, {{7, 12}, {12, 12}, {16, 12}}, {{6, 6}, {12, 8}, {9, 12}}},
  };
  ApplyDpiMetrics(96);
  for (const Case& c : cases) {
    PanelFrame f;
    ASSERT_TRUE(CreatePanelFrame(24, 24, &f));
    DrawCategoryGlyph(f.surface, c.category, Gdiplus::RectF(0, 0, 24, 24), 0x2060A0, 255);
    FinishPanelFrame(&f);
    for (Point p : c.inked) {
      EXPECT_GE(A(f.bits[p.y * 24 + p.x]), 60u) << c.category << " at " << p.x << "," << p.y;
    }
    for (Point p : c.empty) {
      EXPECT_LE(A(f.bits[p.y * 24 + p.x]), 30u) << c.category << " at " << p.x << "," << p.y;
    }
    // Pen and brush in the given colour.
    EXPECT_TRUE(Near(Unpremultiplied(f.bits[c.inked[0].y * 24 + c.inked[0].x]), 0x2060A0, 3)) << c.category;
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

// A 24-bit bottom-up BMP whose pixel (x, y), counted from the top, has the COLORREF color(x, y).
void WriteBmp(const std::wstring& path, int w, int h, const std::function<uint32_t(int, int)>& color) {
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
      uint32_t c = color(x, y);
      size_t at = 54 + (h - 1 - y) * stride + x * 3;
      data[at] = static_cast<uint8_t>(c >> 16);
      data[at + 1] = static_cast<uint8_t>(c >> 8);
      data[at + 2] = static_cast<uint8_t>(c);
    }
  }
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_TRUE(f);
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
}

const wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
void SetWallpaperValue(const std::wstring& value) { testsupport::SetString(L"Wallpaper", value, kDesktopKey); }

TEST(DrawingKit, AccentFromTheWallpaper) {
  testsupport::RegValue saved = testsupport::ReadRawValue(L"Wallpaper", kDesktopKey);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring bmp = std::wstring(temp) + L"caskel_wallpaper_test.bmp";
  // 100 x 30 is sampled at x = 0, 4, ..., 96 and at every row: red = x, green = 8y, and blue only in
  // the sampled columns, so the accent is (48, 116, 200) and any other step gives another one.
  WriteBmp(bmp, 100, 30, [](int x, int y) {
    return static_cast<uint32_t>(x) | static_cast<uint32_t>(8 * y) << 8 | (x % 4 == 0 ? 200u : 0u) << 16;
  });

  WallpaperAccent = 0xA89B94;
  WallpaperTint = 0xF4F0EE;
  SetWallpaperValue(std::wstring(temp) + L"no such wallpaper.bmp");
  AccentFromWallpaper();
  EXPECT_EQ(WallpaperAccent, 0xA89B94u);
  EXPECT_EQ(WallpaperTint, 0xF4F0EEu);

  SetWallpaperValue(bmp);
  AccentFromWallpaper();
  EXPECT_EQ(WallpaperAccent, 0xC87430u) << std::hex << WallpaperAccent;
  EXPECT_EQ(WallpaperTint, BlendColor(0xC87430, 0xFFFFFF, 82));

  testsupport::RestoreValue(L"Wallpaper", saved, kDesktopKey);
  DeleteFileW(bmp.c_str());
  WallpaperAccent = 0xA89B94;
  WallpaperTint = 0xF4F0EE;
}

}  // namespace
