// Opening a drawer on a real panel window: one frame per open, and the rescan it leaves until that frame
// is on screen lands before the next tick, the panel placed as a scan ahead of the frame would place it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/panel_tick.h"
#include "Drawer/window/drawer_menus.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "tests/Drawer/core/drawer_files.h"
#include "tests/Drawer/window/drawer_test_window.h"
#include "tests/Drawer/window/panel_gdiplus.h"

namespace {

::testing::Environment* const gdiplusEnv = ::testing::AddGlobalTestEnvironment(NewPanelGdiplusEnvironment());

int presents = 0;
void CountPresent(int stage) { presents += stage == kStagePresent; }

class PanelController : public ::testing::Test {
 protected:
  void SetUp() override {
    NewDrawerTestWindow(L"PanelControllerTest");
    ApplyDpiMetrics(96);
    folder = drawertest::NewScratchFolder(L"controller");
    DrawerRoot = folder;
    DrawerTabs.clear();
    for (int i = 0; i < 3; ++i) {
      DrawerTab tab;
      tab.name = i == 0 ? L"Inbox" : CategoryNames[i - 1];
      tab.category = i - 1;
      tab.accent = DefaultAccent(static_cast<size_t>(i));
      DrawerTabs.push_back(tab);
    }
    Restart();
  }
  void TearDown() override {
    PaintStageDone = nullptr;
    KillTimer(MainWindow, TIMER_ANIMATE);
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    PanelAnimation = PanelAnimationRecord();
    CurrentTab = -1;
    DrawerTabs.clear();
    AllItems.clear();
    DrawerRoot.clear();
    drawertest::RemoveTree(folder);
  }
  // The panel closed and still, the strip shown.
  void Restart() {
    KillTimer(MainWindow, TIMER_ANIMATE);
    PanelAnimation = PanelAnimationRecord();
    PanelAnimation.StripReveal = 1;
    PanelAnimation.StripTarget = 1;
    CurrentTab = -1;
    PlacePanelWindow();
  }
  void AddFiles(int n) {
    for (int i = 0; i < n; ++i) drawertest::WriteBytes(folder + L"\\file" + std::to_wstring(i) + L".bin", "x");
  }
  // Dispatches the notices waiting for the window, as the message loop does before the next tick.
  void HandleNotices() {
    MSG msg;
    while (PeekMessageW(&msg, MainWindow, WM_APP, 0xBFFF, PM_REMOVE)) DispatchMessageW(&msg);
  }
  std::wstring folder;
};

TEST_F(PanelController, OpeningADrawerPaintsOneFrame) {
  PaintStageDone = CountPresent;
  for (int tab : {0, 2}) {  // from the closed panel, then switching drawers
    presents = 0;
    OpenDrawer(tab);
    EXPECT_EQ(presents, 1) << "tab " << tab;
    HandleNotices();
  }
}

void ExpectSamePlace(const PanelAnimationRecord& got, const PanelAnimationRecord& want) {
  EXPECT_EQ(got.PanelTop, want.PanelTop);
  EXPECT_EQ(got.PanelHeight, want.PanelHeight);
  EXPECT_EQ(got.MorphStartTop, want.MorphStartTop);
  EXPECT_EQ(got.MorphStartHeight, want.MorphStartHeight);
  EXPECT_EQ(got.MorphEndTop, want.MorphEndTop);
  EXPECT_EQ(got.MorphEndHeight, want.MorphEndHeight);
  EXPECT_EQ(got.MorphProgress, want.MorphProgress);
  EXPECT_EQ(got.SessionMaxHeight, want.SessionMaxHeight);
  EXPECT_EQ(got.DrawerReveal, want.DrawerReveal);
  EXPECT_EQ(got.StripReveal, want.StripReveal);
}

// Nine drawers at 192 dpi on the 800-px screen: every tab and the "+" lie inside the window, and the
// last drawer, whose tab sits near the bottom, opens with its whole body inside it.
TEST_F(PanelController, NineDrawersAt192DpiFitAndTheLastOpensInside) {
  ApplyDpiMetrics(192);
  for (int i = static_cast<int>(DrawerTabs.size()); i < 9; ++i) {
    DrawerTab tab;
    tab.name = CategoryNames[i - 1];
    tab.category = i - 1;
    tab.accent = DefaultAccent(static_cast<size_t>(i));
    DrawerTabs.push_back(tab);
  }
  AddFiles(3);
  RescanDrawer();
  Restart();
  RECT r = {};
  GetWindowRect(MainWindow, &r);
  const int H = r.bottom - r.top;
  const PanelMetricsRecord m = StripMetrics(H);
  ASSERT_EQ(m.Dpi, 192);
  EXPECT_GE(TabTop(0), m.StripMargin);
  EXPECT_LE(TabTop(9) + m.AddButtonHeight, H - m.StripMargin);
  for (int last : {8, 7}) {
    SCOPED_TRACE(last);
    OpenDrawer(last);
    HandleNotices();
    for (int k = 0; k < 40; ++k) AnimateTick();
    EXPECT_EQ(PanelAnimation.DrawerReveal, 1);
    EXPECT_GE(PanelAnimation.PanelTop, m.StripMargin);
    EXPECT_LE(PanelAnimation.PanelTop + PanelAnimation.PanelHeight, H - m.StripMargin);
    EXPECT_GE(PanelAnimation.PanelHeight, Px(m, 120));
  }
  ApplyDpiMetrics(96);
}

// Files the last scan did not see: the drawer shows them, and the panel stands where it would had
// the scan come first (jumped to its height when opened from closed, heading for it when switching).
TEST_F(PanelController, TheOpeningRescanLandsBeforeTheNextTick) {
  struct Case {
    const char* name;
    int seen, added;  // files the last scan saw, files added since
    int fromTab;      // the drawer shown before, -1 the closed panel
  };
  const Case cases[] = {
      {"closed_grows", 0, 6, -1},
      {"closed_unchanged", 4, 0, -1},
      {"switch_grows", 1, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawertest::RemoveTree(folder);
    folder = drawertest::NewScratchFolder(L"controller");
    DrawerRoot = folder;
    AddFiles(c.seen);
    RescanDrawer();
    Restart();
    auto open = [&](bool addFiles) {
      if (c.fromTab >= 0) {
        OpenDrawer(c.fromTab);
        HandleNotices();
        for (int k = 0; k < 20; ++k) AnimateTick();  // at rest, fully shown
      }
      if (addFiles) AddFiles(c.seen + c.added);
      OpenDrawer(0);
    };
    open(true);
    HandleNotices();
    EXPECT_EQ(DrawerTabs[0].items.size(), static_cast<size_t>(c.seen + c.added));
    PanelAnimationRecord deferred = PanelAnimation;
    AnimateTick();
    PanelAnimationRecord deferredNext = PanelAnimation;

    RescanDrawer();  // the same files, seen ahead of the open
    Restart();
    open(false);
    HandleNotices();
    ExpectSamePlace(deferred, PanelAnimation);
    AnimateTick();
    ExpectSamePlace(deferredNext, PanelAnimation);
  }
}

// The frames of a reveal from the closed strip, each step painted as the timer paints it.
std::vector<std::vector<uint32_t>> RevealFrames() {
  RECT r = {};
  GetWindowRect(MainWindow, &r);
  int W = r.right - r.left, H = r.bottom - r.top;
  PanelAnimation = PanelAnimationRecord();
  PanelAnimation.StripTarget = 1;
  std::vector<std::vector<uint32_t>> frames;
  PanelFrame frame;
  while (AnimateStep(PanelAnimation, TickInputs()) == kTickMoving && PaintKeptPanelFrame(&frame, W, H)) {
    frames.emplace_back(frame.bits, frame.bits + static_cast<size_t>(W) * H);
  }
  ReleasePanelFrame(&frame);
  PanelAnimation = PanelAnimationRecord();
  return frames;
}

int steps = 0;
void CountSteps(int stage) { steps += stage == kStageBase; }

// The idle warm-up of the strip's first reveal: it paints each step of a reveal from the closed strip and
// leaves the state as it was; the reveal after it shows the very frames of one with nothing kept.
TEST_F(PanelController, TheWarmedRevealShowsTheFramesOfAColdOne) {
  for (int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    ApplyDpiMetrics(dpi);
    PanelAnimation = PanelAnimationRecord();
    PlacePanelWindow();
    ClearTabStripCache();
    const std::vector<std::vector<uint32_t>> cold = RevealFrames();
    ClearTabStripCache();
    PaintStageDone = CountSteps;
    steps = 0;
    WarmStripReveal();
    PaintStageDone = nullptr;
    EXPECT_EQ(steps, static_cast<int>(cold.size()));
    ExpectSamePlace(PanelAnimation, PanelAnimationRecord());
    EXPECT_EQ(PanelAnimation.StripTarget, 0);
    EXPECT_EQ(CurrentTab, -1);
    const std::vector<std::vector<uint32_t>> warmed = RevealFrames();
    ASSERT_EQ(warmed.size(), cold.size());
    for (size_t k = 0; k < cold.size(); ++k) EXPECT_TRUE(warmed[k] == cold[k]) << "step " << k + 1;
  }
  // Nothing to warm while the strip is out or a drawer is open.
  PaintStageDone = CountSteps;
  steps = 0;
  Restart();
  WarmStripReveal();
  EXPECT_EQ(steps, 0);
  OpenDrawer(0);
  HandleNotices();
  const PanelAnimationRecord open = PanelAnimation;
  steps = 0;
  WarmStripReveal();
  PaintStageDone = nullptr;
  EXPECT_EQ(steps, 0);
  ExpectSamePlace(PanelAnimation, open);
}

// Deleting the open drawer while it searches or browses leaves those views as closing it does: the next
// drawer opens in its own list with an empty search box, and the panel closes once the pointer leaves.
TEST_F(PanelController, DeletingTheOpenTabLeavesItsSearchAndBrowsing) {
  struct Case {
    const char* name;
    int mode;
    const wchar_t* path;
    const wchar_t* query;
  };
  const Case cases[] = {{"full-disk search", 1, L"@search", L"quartz"},
                        {"content search", 2, L"@content", L""},
                        {"browsing", 0, L"C:\\", L""},
                        {"a typed filter", 0, L"", L"note"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    OpenDrawer(2);
    HandleNotices();
    SearchMode = c.mode;
    BrowsePath = c.path;
    if (c.mode == 2) SearchScope = folder;
    QueryText = c.query;
    QueryCaret = static_cast<int32_t>(QueryText.size());
    SearchFocus = true;
    DeleteTab(2);
    EXPECT_EQ(CurrentTab, -1);
    EXPECT_EQ(PanelAnimation.DrawerTarget, 0);
    EXPECT_EQ(SearchMode, 0);
    EXPECT_TRUE(BrowsePath.empty());
    EXPECT_TRUE(QueryText.empty());
    EXPECT_TRUE(SearchScope.empty());
    EXPECT_FALSE(SearchFocus);
    EXPECT_EQ(CloseDrawer(), 1) << "the strip would stay out";
    OpenDrawer(1);
    HandleNotices();
    EXPECT_EQ(SearchMode, 0);
    EXPECT_TRUE(BrowsePath.empty());
    // Put the deleted drawer back for the next case.
    DrawerTab tab;
    tab.name = CategoryNames[1];
    tab.category = 1;
    DrawerTabs.push_back(tab);
  }
}

}  // namespace
