// The tooltip window: shown beside the pointer inside the work area, wrapped when long or multi-line,
// hidden again, and nothing without the drawer window or a text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "Drawer/core/app_main.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/tooltip.h"

namespace {

// Gives each test a small popup, never shown, as MainWindow, since ShowTooltip shows nothing while
// that is null. The tests share the desktop's real pointer and the global TooltipState.
class Tooltip : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TooltipTestOwner";
    // Registering again for the second test fails because the class already exists; the first
    // registration still serves CreateWindowExW.
    RegisterClassW(&wc);
    MainWindow = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    ApplyDpiMetrics(96);
    // The check that the tip lies above the pointer needs this point near the work area's bottom,
    // as on a 1280 × 800 screen.
    SetCursorPos(1270, 790);  // the bottom-right corner
  }
  void TearDown() override {
    // Clears the shared text and row while the owner still exists, so the next test starts empty.
    HideTooltip();
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
  }
  RECT TipRect() {
    RECT r = {};
    GetWindowRect(TooltipState.window, &r);
    return r;
  }
};

TEST_F(Tooltip, ShowsInsideTheWorkAreaAndWrapsLongOrMultiLineTexts) {
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ShowTooltip(L"short");
  ASSERT_TRUE(TooltipState.window);
  EXPECT_TRUE(IsWindowVisible(TooltipState.window));
  EXPECT_FALSE(TooltipState.wrapped);
  RECT r = TipRect();
  EXPECT_LE(r.right, work.right - 4);
  EXPECT_LE(r.bottom, work.bottom - 4);
  POINT pt;
  // Read back rather than assumed, because Windows keeps the pointer within the screen.
  GetCursorPos(&pt);
  EXPECT_LT(r.bottom, pt.y);  // above the pointer near the bottom edge
  wchar_t cls[32] = {};
  GetClassNameW(TooltipState.window, cls, 32);
  EXPECT_STREQ(cls, L"CaskelTip");

  ShowTooltip(L"a\nb");
  EXPECT_TRUE(TooltipState.wrapped);
  std::wstring longText;
  for (int i = 0; i < 40; ++i) longText += L"word" + std::to_wstring(i) + L" ";
  ShowTooltip(longText);
  EXPECT_TRUE(TooltipState.wrapped);
  r = TipRect();
  // 420 is the usable width at 96 DPI on a wide work area; the window may exceed it by 16.
  EXPECT_LE(r.right - r.left, 420 + 16);
  EXPECT_GE(r.left, work.left + 4);

  TooltipState.listRow = 3;  // a row's tip on show
  HideTooltip();
  EXPECT_FALSE(IsWindowVisible(TooltipState.window));
  EXPECT_EQ(TooltipState.listRow, -1);
  EXPECT_TRUE(TooltipState.text.empty());
}

TEST_F(Tooltip, NothingWithoutATextOrTheDrawerWindow) {
  HideTooltip();
  ShowTooltip(L"");
  EXPECT_TRUE(TooltipState.text.empty());
  HWND owner = MainWindow;
  MainWindow = nullptr;
  ShowTooltip(L"text");
  EXPECT_TRUE(TooltipState.text.empty());
  // Put back so that TearDown destroys the window made in SetUp.
  MainWindow = owner;
}

}  // namespace
