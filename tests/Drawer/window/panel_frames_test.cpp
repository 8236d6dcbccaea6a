// Whole panel frames for a table of states, compared pixel by pixel with reference frames kept beside
// the test (raw premultiplied BGRA, zlib-compressed). Every pixel of every frame must be premultiplied.
// With CASKEL_WRITE_FRAMES=<folder> set, the frames are written there instead of compared.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/ui_fonts.h"
#include "Drawer/window/tab_strip_parts.h"
#include "Drawer/window/text_cache.h"
#include "tests/Drawer/core/drawer_files.h"
#include "tests/Drawer/window/panel_gdiplus.h"

namespace {

::testing::Environment* const gdiplusEnv = ::testing::AddGlobalTestEnvironment(NewPanelGdiplusEnvironment());

std::wstring ExeFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\'));
}

bool ReadReference(const std::wstring& path, size_t pixels, std::vector<uint32_t>* out) {
  std::string packed = drawertest::ReadAllBytes(path);
  if (packed.empty()) return false;
  out->assign(pixels, 0);
  uLongf size = static_cast<uLongf>(pixels * 4);
  return uncompress(reinterpret_cast<Bytef*>(out->data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                    static_cast<uLong>(packed.size())) == Z_OK &&
         size == pixels * 4;
}

bool WriteReference(const std::wstring& path, const uint32_t* bits, size_t pixels) {
  uLongf size = compressBound(static_cast<uLong>(pixels * 4));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bits),
                static_cast<uLong>(pixels * 4), 9) != Z_OK) {
    return false;
  }
  packed.resize(size);
  return drawertest::WriteBytes(path, packed);
}

struct FrameState {
  const char* name;
  int dpi;
  bool drawerOpen;
  double drawerReveal;
  void (*set)();
  double stripReveal = 1;
};

void NoChange() {}
void Hover() {
  HoverState.hoveredTab = 2;
  HoverState.hoveredRow = 1;
  HoverState.inBody = true;
}
void Chips() { QuickFilter = FacetCode(1, 1); }
void Rename() {
  RenameMode = true;
  RenameText = L"Inbox renamed";
  RenameCaret = 8;
  RenameAnchor = 2;
}
void Empty() { QuickFilter = FacetCode(1, 6); }
void SearchPlaceholder() { SearchFocus = true; }
// A name cut to the tab, a Chinese one and one of a single letter.
void OddNames() {
  DrawerTabs[1].name = L"a drawer name far too long for its tab";
  DrawerTabs[2].name = L"\u6587\u6863 \u62a5\u544a";
  DrawerTabs[3].name = L"W";
}
// Count badges of one to four figures and a thousands one.
void WideBadges() {
  DrawerTabs[1].items.resize(1);
  DrawerTabs[2].items.resize(120);
  DrawerTabs[3].items.resize(1234);
}
void SearchQuery() {
  SearchFocus = true;
  QueryText = L"o";
  QueryCaret = 1;
  QueryAnchor = 0;
}

const FrameState kStates[] = {
    {"strip", 96, false, 0, NoChange},
    {"strip_hover", 96, false, 0, [] { HoverState.hoveredTab = 3; }},
    {"open", 96, true, 1, NoChange},
    {"hover", 96, true, 1, Hover},
    {"chips", 96, true, 1, Chips},
    {"rename", 96, true, 1, Rename},
    {"empty", 96, true, 1, Empty},
    {"search_placeholder", 96, true, 1, SearchPlaceholder},
    {"search_query", 96, true, 1, SearchQuery},
    {"opening", 96, true, 0.6, Hover},
    {"dpi192", 192, true, 1, Hover},
    {"dpi192_opening", 192, true, 0.45, Chips},
};

void ResetInputs() {
  HoverState = HoverRecord();
  QuickFilter = 0;
  QueryText.clear();
  QueryCaret = 0;
  QueryAnchor = -1;
  SearchFocus = false;
  RenameMode = false;
  RenameText.clear();
  RenameCaret = 0;
  RenameAnchor = -1;
  ScrollRow = 0;
  CurrentRow = -1;
}

// The drawers and inputs every frame here is drawn with.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = drawertest::NewScratchFolder(L"frames");
    DrawerTabs.clear();
    DrawerTab tab;
    tab.name = L"Inbox";
    tab.category = -1;
    tab.accent = DefaultAccent(0);
    const wchar_t* names[] = {L"report.docx", L"notes.txt", L"photo.png", L"song.mp3", L"backup.zip", L"tool.exe",
                              L"a rather long name that does not fit in one row of the drawer.pdf"};
    for (const wchar_t* name : names) {
      drawertest::WriteBytes(folder + L"\\" + name, "x");
      tab.items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 1));
    }
    DrawerTabs.push_back(tab);
    for (int i = 1; i < 5; ++i) {
      DrawerTab more;
      more.name = CategoryNames[i - 1];
      more.category = i - 1;
      more.accent = DefaultAccent(static_cast<size_t>(i));
      more.items.resize(static_cast<size_t>(i * 3));
      DrawerTabs.push_back(more);
    }
    ++ItemsGeneration;
    ResetInputs();
  }
  void TearDown() override {
    ComposeShellInMotion = ComposeStripInMotion = KeepBodyBands = true;
    LastFolder.clear();
    ReleasePanelFrame(&frame);
    ResetInputs();
    DrawerTabs.clear();
    CurrentTab = -1;
    PanelAnimation = PanelAnimationRecord();
    ApplyDpiMetrics(96);
    drawertest::RemoveTree(folder);
  }
  std::wstring folder;
  PanelFrame frame;
};
template <typename Param>
class PanelFramesOf : public FrameTest, public ::testing::WithParamInterface<Param> {};
using PanelFrames = PanelFramesOf<FrameState>;

// Draws the state into frame at its DPI (the window 374 × 780 at 96 dpi, scaled).
void DrawState(const FrameState& state, PanelFrame* frame, int* W, int* H) {
  ApplyDpiMetrics(state.dpi);
  *W = 374 * state.dpi / 96;
  *H = 780 * state.dpi / 96;
  PanelPlacement.H = *H;
  PanelAnimation = PanelAnimationRecord();
  PanelAnimation.StripReveal = state.stripReveal;
  PanelAnimation.StripTarget = 1;
  CurrentTab = state.drawerOpen ? 0 : -1;
  if (state.drawerOpen) {
    PanelAnimation.DrawerReveal = state.drawerReveal;
    PanelAnimation.DrawerTarget = 1;
    PanelAnimation.PanelTop = TabTop(0);
    PanelAnimation.PanelHeight = PanelHeightFor(*H, 0);
  }
  state.set();
  RebuildVisibleItems();
  // Twice: the second frame is drawn from whatever the first one kept.
  for (int pass = 0; pass < 2; ++pass) {
    ReleasePanelFrame(frame);
    ASSERT_TRUE(CreatePanelFrame(*W, *H, frame));
    PaintPanel(frame->surface, *W, *H);
    FinishPanelFrame(frame);
    EXPECT_EQ(frame->surface.lastStatus, Gdiplus::Ok);
  }
}

TEST_P(PanelFrames, MatchTheReference) {
  const FrameState& state = GetParam();
  // The references are frames drawn through GDI+; composed frames in motion are checked against GDI+ below.
  ComposeShellInMotion = false;
  int W = 0, H = 0;
  DrawState(state, &frame, &W, &H);
  ComposeShellInMotion = true;
  const size_t pixels = static_cast<size_t>(W) * H;
  int unpremultiplied = 0;
  for (size_t i = 0; i < pixels; ++i) {
    uint32_t p = frame.bits[i], a = p >> 24;
    unpremultiplied += ((p >> 16) & 0xFF) > a || ((p >> 8) & 0xFF) > a || (p & 0xFF) > a;
  }
  EXPECT_EQ(unpremultiplied, 0);
  std::wstring name(state.name, state.name + strlen(state.name));
  if (const char* out = getenv("CASKEL_WRITE_FRAMES")) {
    std::wstring dir(out, out + strlen(out));
    ASSERT_TRUE(WriteReference(dir + L"\\" + name + L".bgra.z", frame.bits, pixels));
    return;
  }
  std::vector<uint32_t> reference;
  ASSERT_TRUE(ReadReference(ExeFolder() + L"\\panel_frames\\" + name + L".bgra.z", pixels, &reference));
  int off = 0, firstX = -1, firstY = -1;
  uint32_t got = 0, want = 0;
  for (size_t i = 0; i < pixels; ++i) {
    uint32_t p = frame.bits[i], q = reference[i];
    for (int shift = 0; shift < 32; shift += 8) {
      int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
      if (d > 1 || d < -1) {
        if (off++ == 0) {
          firstX = static_cast<int>(i % W);
          firstY = static_cast<int>(i / W);
          got = p;
          want = q;
        }
        break;
      }
    }
  }
  EXPECT_EQ(off, 0) << "first at " << firstX << "," << firstY << std::hex << ": " << got << " against " << want;
}

INSTANTIATE_TEST_SUITE_P(States, PanelFrames, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<FrameState>& info) { return std::string(info.param.name); });

// Frames of a slide or a fade composed from kept parts stay within 8 levels of the same frame drawn
// through GDI+, and never move an edge (which would differ by far more).
class ComposedFrames : public PanelFrames {};

const FrameState kMotion[] = {
    {"first_open_step", 96, true, 0.15, NoChange},
    {"sliding", 96, true, 0.45, NoChange},
    {"corner_in_view", 96, true, 0.75, Hover},
    {"nearly_in", 96, true, 0.9, Chips},
    {"closing_from_half", 96, true, 0.52, Rename},
    {"dpi192_first_step", 192, true, 0.15, NoChange},
    {"dpi192_sliding", 192, true, 0.6, Hover},
    {"dpi192_nearly_in", 192, true, 0.9, NoChange},
    // The strip sliding in and out, alone and with the drawer.
    {"strip_first_step", 96, false, 0, NoChange, 0.17},
    {"strip_odd_names", 96, false, 0, OddNames, 0.34},
    {"strip_hover", 96, false, 0, [] { HoverState.hoveredTab = 3; }, 0.51},
    {"strip_plus_hover", 96, false, 0, [] { HoverState.hoveredTab = -2; }, 0.68},
    {"strip_nearly_in", 96, false, 0, NoChange, 0.85},
    {"strip_closing_with_drawer", 96, true, 0.66, NoChange, 0.66},
    {"strip_closing_drawer_gone", 96, true, 0.34, Hover, 0.34},
    {"dpi192_strip_first_step", 192, false, 0, NoChange, 0.17},
    {"dpi192_strip_odd_names", 192, false, 0, OddNames, 0.51},
    {"dpi192_strip_closing", 192, true, 0.83, Chips, 0.83},
    // Every step of a reveal and of a hide, so each fraction of a pixel the slide passes is drawn from
    // kept parts; badges of one to four figures, a hovered tab or "+", the current tab.
    {"strip_reveal_2", 96, false, 0, NoChange, 0.34},
    {"strip_reveal_3", 96, false, 0, WideBadges, 0.51},
    {"strip_reveal_4", 96, false, 0, NoChange, 0.68},
    {"strip_hide_1", 96, false, 0, WideBadges, 0.83},
    {"strip_hide_3", 96, false, 0, NoChange, 0.49},
    {"strip_hide_5", 96, false, 0, [] { HoverState.hoveredTab = 0; }, 0.15},
    {"strip_current_hovered", 96, true, 0.83, [] { HoverState.hoveredTab = 1; }, 0.68},
    {"dpi192_strip_reveal_2", 192, false, 0, WideBadges, 0.34},
    {"dpi192_strip_reveal_4", 192, false, 0, [] { HoverState.hoveredTab = 2; }, 0.68},
    {"dpi192_strip_reveal_5", 192, false, 0, [] { HoverState.hoveredTab = -2; }, 0.85},
    {"dpi192_strip_hide_4", 192, false, 0, NoChange, 0.32},
};

// Draws the state through GDI+ alone, then composed (from what is kept, unless `fresh`), and expects
// the two within 8 levels on every channel.
void ExpectComposedNearGdiplus(const FrameState& state, bool fresh, PanelFrame* frame) {
  int W = 0, H = 0;
  ComposeShellInMotion = ComposeStripInMotion = false;
  DrawState(state, frame, &W, &H);
  const size_t pixels = static_cast<size_t>(W) * H;
  std::vector<uint32_t> drawn(frame->bits, frame->bits + pixels);
  ComposeShellInMotion = ComposeStripInMotion = true;
  if (fresh) {
    ClearBodyShellCache();
    ClearTabStripCache();
  }
  DrawState(state, frame, &W, &H);
  int worst = 0, at = -1, over = 0;
  for (size_t i = 0; i < pixels; ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      int d = std::abs(static_cast<int>((frame->bits[i] >> shift) & 0xFF) - static_cast<int>((drawn[i] >> shift) & 0xFF));
      over += d > 8;
      if (d > worst) {
        worst = d;
        at = static_cast<int>(i);
      }
    }
  }
  EXPECT_EQ(over, 0) << "worst " << worst << " at " << at % W << "," << at / W << std::hex << ": "
                     << frame->bits[at] << " against " << drawn[at];
}

TEST_P(ComposedFrames, StayNearTheGdiplusDrawing) { ExpectComposedNearGdiplus(GetParam(), true, &frame); }

INSTANTIATE_TEST_SUITE_P(Motion, ComposedFrames, ::testing::ValuesIn(kMotion),
                         [](const ::testing::TestParamInfo<FrameState>& info) { return std::string(info.param.name); });

// A sliding strip drawn again at the same step after one of what its parts are drawn from changed:
// nothing kept for the old state is shown.
struct PartChange {
  const char* name;
  void (*change)();
};
const PartChange kChanges[] = {
    {"accent", [] { DrawerTabs[1].accent = 0xFFFFFF; }},
    {"count", [] { DrawerTabs[2].items.resize(57); }},
    {"name", [] { DrawerTabs[3].name = L"Renamed"; }},
    {"wallpaper", [] {
       WallpaperAccent = 0x3050A0;
       WallpaperTint = 0xE0E8F8;
     }},
    {"plus_hovered", [] { HoverState.hoveredTab = -2; }},
    {"tab_added", [] {
       DrawerTab more = DrawerTabs[1];
       more.name = L"More";
       DrawerTabs.resize(6, more);  // once, however often the state is set
     }},
};

class KeptStripParts : public FrameTest, public ::testing::WithParamInterface<PartChange> {
 protected:
  void TearDown() override {
    WallpaperAccent = accent;
    WallpaperTint = tint;
    FrameTest::TearDown();
  }
  uint32_t accent = WallpaperAccent, tint = WallpaperTint;
};

TEST_P(KeptStripParts, FollowWhatTheyAreDrawnFrom) {
  const std::vector<DrawerTab> tabs = DrawerTabs;
  for (int dpi : {96, 192}) {
    DrawerTabs = tabs;
    ResetInputs();
    WallpaperAccent = accent;
    WallpaperTint = tint;
    FrameState before{"before", dpi, false, 0, NoChange, 0.85};
    ExpectComposedNearGdiplus(before, true, &frame);
    FrameState after = before;
    after.set = GetParam().change;
    ExpectComposedNearGdiplus(after, false, &frame);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptStripParts, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<PartChange>& info) { return std::string(info.param.name); });

// The resting frame after a slide (of the drawer, whose shell was drawn ahead a part per frame, or of
// the strip) is the resting frame drawn afresh, pixel for pixel.
const FrameState kArrivals[] = {
    {"arrive", 96, true, 1, NoChange},
    {"arrive_hover", 96, true, 1, Hover},
    {"arrive192", 192, true, 1, NoChange},
    {"arrive192_hover", 192, true, 1, Hover},
    {"strip_arrive", 96, false, 0, NoChange},
    {"strip_arrive192_hover", 192, false, 0, [] { HoverState.hoveredTab = 1; }},
    // The pointer left tab 2 as the strip came to rest: what was drawn ahead for it is not shown.
    {"strip_arrive_hover_left", 96, false, 0,
     [] { HoverState.hoveredTab = PanelAnimation.StripReveal < 1 ? 2 : -1; }},
};

class RestAfterSlide : public PanelFrames {};

TEST_P(RestAfterSlide, IsTheRestingFrame) {
  FrameState state = GetParam();
  int W = 0, H = 0;
  DrawState(state, &frame, &W, &H);
  const size_t pixels = static_cast<size_t>(W) * H;
  std::vector<uint32_t> fresh(frame.bits, frame.bits + pixels);
  // Each state is painted twice: a slide of two paints leaves most of the shell's steps to the resting
  // frame, one of six paints draws them all on the way.
  const std::vector<double> slides[] = {{0.45}, {0.15, 0.45, 0.75}};
  for (const std::vector<double>& slide : slides) {
    ClearBodyShellCache();
    ClearTabStripCache();
    for (double reveal : slide) {
      (state.drawerOpen ? state.drawerReveal : state.stripReveal) = reveal;
      DrawState(state, &frame, &W, &H);
    }
    (state.drawerOpen ? state.drawerReveal : state.stripReveal) = 1;
    DrawState(state, &frame, &W, &H);
    int off = 0, first = -1;
    for (size_t i = 0; i < pixels; ++i) {
      if (frame.bits[i] != fresh[i] && off++ == 0) first = static_cast<int>(i);
    }
    EXPECT_EQ(off, 0) << slide.size() << " steps; first at " << first % W << "," << first / W;
  }
}

INSTANTIATE_TEST_SUITE_P(Arrivals, RestAfterSlide, ::testing::ValuesIn(kArrivals),
                         [](const ::testing::TestParamInfo<FrameState>& info) { return std::string(info.param.name); });

// The header, the chips and the rows kept at rest: after a change of what they show, the frame and the
// hit records it leaves are those of a frame drawn without them, pixel for pixel.
struct BandChange {
  const char* name;
  int dpi;
  void (*before)();
  void (*change)();
};

// The pointer at the centre of a rectangle of the layout just drawn.
void PointAt(const LayoutRect& r) {
  HoverState.lastX = (r.left + r.right) / 2;
  HoverState.lastY = (r.top + r.bottom) / 2;
}
PanelLayout DrawnLayout() { return GatherPanelLayout(374 * PanelMetrics.Dpi / 96, 780 * PanelMetrics.Dpi / 96); }
void QuickView() { LastFolder = L"C:\\Users\\me\\Projects"; }

const BandChange kBandChanges[] = {
    {"hover_moves", 96, Hover, [] { HoverState.hoveredRow = 4; }},
    {"hover_leaves", 96, Hover, [] { HoverState.hoveredRow = -1; }},
    {"current_row", 96, NoChange, [] { CurrentRow = 2; }},
    {"chip_chosen", 96, NoChange, [] { QuickFilter = FacetCode(1, 1); }},
    {"query_typed", 96, Hover, [] { QueryText = L"o"; }},
    {"query_cleared", 96, [] { QueryText = L"o"; }, [] { QueryText.clear(); }},
    {"facet_counts", 96, NoChange,
     [] {
       DrawerTabs[0].items.push_back(MakeDrawerItem(L"C:\\x\\", L"clip.mp4", 0x20, 1));
       ++ItemsGeneration;
     }},
    {"tab_renamed", 96, NoChange, [] { DrawerTabs[0].name = L"Outbox"; }},
    {"item_renamed", 96, NoChange, [] { DrawerTabs[0].items[0].name = L"renamed.docx"; }},
    {"accent", 96, Hover, [] { DrawerTabs[0].accent = 0x2080F0; }},
    {"fonts_made_anew", 96, Hover, [] { RecreateUiFonts(120); }},
    {"dpi_changes", 96, Hover, [] { ApplyDpiMetrics(192); }},
    {"pointer_on_quick_view", 96, QuickView,
     [] {
       ASSERT_FALSE(QuickViewRect.IsEmpty());
       PointAt(QuickViewRect);
     }},
    {"pointer_on_search_icon", 96, NoChange, [] { PointAt(SearchBoxIconRect(DrawnLayout())); }},
    {"pointer_on_folder_button", 96, NoChange, [] { PointAt(CornerButtonRect(DrawnLayout())); }},
    {"pointer_off_header", 96, [] { QuickView(); PointAt(SearchBoxIconRect(DrawnLayout())); },
     [] { HoverState.lastX = HoverState.lastY = -1; }},
    {"rename_then_back", 96, Rename, [] { RenameMode = false; }},
    {"dpi192_hover_moves", 192, Hover, [] { HoverState.hoveredRow = 5; }},
    {"dpi192_chip_chosen", 192, Hover, [] { QuickFilter = FacetCode(1, 2); }},
};

class KeptBands : public PanelFramesOf<BandChange> {
 protected:
  // The frame at the current state and DPI, the window sized as DrawState sizes it.
  std::vector<uint32_t> Paint() {
    int W = 374 * PanelMetrics.Dpi / 96, H = 780 * PanelMetrics.Dpi / 96;
    PanelPlacement.H = H;
    PanelAnimation.PanelTop = TabTop(0);
    PanelAnimation.PanelHeight = PanelHeightFor(H, 0);
    RebuildVisibleItems();
    ReleasePanelFrame(&frame);
    EXPECT_TRUE(CreatePanelFrame(W, H, &frame));
    PaintPanel(frame.surface, W, H);
    FinishPanelFrame(&frame);
    EXPECT_EQ(frame.surface.lastStatus, Gdiplus::Ok);
    return std::vector<uint32_t>(frame.bits, frame.bits + static_cast<size_t>(W) * H);
  }
  void TearDown() override {
    RecreateUiFonts(96);
    PanelFramesOf<BandChange>::TearDown();
  }
};

TEST_P(KeptBands, ShowWhatAFreshDrawingShows) {
  const BandChange& c = GetParam();
  FrameState state{c.name, c.dpi, true, 1, c.before};
  int W = 0, H = 0;
  DrawState(state, &frame, &W, &H);
  c.change();
  std::vector<uint32_t> kept = Paint();
  std::vector<FacetChip> keptChips = FacetChips;
  RowNameSpanTable keptSpans = RowNameSpans;
  std::vector<uint8_t> keptTips = RowTipFlags;
  LayoutRect keptQuickView = QuickViewRect, keptTitle = TitleRect;
  KeepBodyBands = false;
  std::vector<uint32_t> fresh = Paint();
  KeepBodyBands = true;
  ASSERT_EQ(kept.size(), fresh.size());
  int off = 0, first = -1;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i] != fresh[i] && off++ == 0) first = static_cast<int>(i);
  }
  int width = 374 * PanelMetrics.Dpi / 96;
  EXPECT_EQ(off, 0) << "first at " << first % width << "," << first / width;
  ASSERT_EQ(keptChips.size(), FacetChips.size());
  for (size_t i = 0; i < keptChips.size(); ++i) {
    EXPECT_EQ(keptChips[i].x, FacetChips[i].x);
    EXPECT_EQ(keptChips[i].code, FacetChips[i].code);
  }
  EXPECT_EQ(keptSpans.begin, RowNameSpans.begin);
  EXPECT_EQ(keptSpans.end, RowNameSpans.end);
  EXPECT_EQ(keptTips, RowTipFlags);
  EXPECT_EQ(keptQuickView.left, QuickViewRect.left);
  EXPECT_EQ(keptQuickView.right, QuickViewRect.right);
  EXPECT_EQ(keptTitle.right, TitleRect.right);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptBands, ::testing::ValuesIn(kBandChanges),
                         [](const ::testing::TestParamInfo<BandChange>& info) { return std::string(info.param.name); });

}  // namespace
