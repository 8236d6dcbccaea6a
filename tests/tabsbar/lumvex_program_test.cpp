// Lumvex.exe itself under Wine: the "--shot" BMP, and the bar with real windows of two test programs.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tabsbar/bar_metrics.h"
#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

std::wstring Bin() { return BinFolder(); }
std::wstring LumvexExe() { return Bin() + L"\\Lumvex.exe"; }
std::wstring BarLogPath() { return Bin() + L"\\Lumvex-Bar.log"; }

int RunToExit(const std::wstring& args, DWORD ms = 30000) {
  Process p = Start(LumvexExe(), args);
  if (!p.handle) return -1;
  DWORD code = 999;
  if (WaitForSingleObject(p.handle, ms) == WAIT_OBJECT_0) GetExitCodeProcess(p.handle, &code);
  CloseHandle(p.handle);
  return static_cast<int>(code);
}

struct Bmp {
  int width = 0, height = 0;
  std::string bytes;
  uint32_t Pixel(int x, int y) const {  // COLORREF of a top-down 32-bpp pixel
    size_t at = 54 + (static_cast<size_t>(y) * width + x) * 4;
    auto b = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
    return b(2) | b(1) << 8 | b(0) << 16;
  }
};

Bmp ReadBmp(const std::wstring& path) {
  Bmp bmp;
  bmp.bytes = ReadBytes(path);
  if (bmp.bytes.size() < 54) return bmp;
  memcpy(&bmp.width, bmp.bytes.data() + 18, 4);
  memcpy(&bmp.height, bmp.bytes.data() + 22, 4);
  bmp.height = -bmp.height;
  return bmp;
}

std::vector<HANDLE> TestApps;

// The test's window programs; TearDown ends them.
Process StartTestApp(const wchar_t* exe, int windows, const std::wstring& title, const std::wstring& fill = L"") {
  Process p = Start(Bin() + L"\\" + exe, std::to_wstring(windows) + L" \"" + title + L"\" " + fill);
  if (p.handle) TestApps.push_back(p.handle);
  return p;
}

void EndTestApps() {
  for (HANDLE h : TestApps) {
    TerminateProcess(h, 0);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
  }
  TestApps.clear();
}

size_t CountWindowsTitled(const std::wstring& prefix) {
  size_t n = 0;
  for (HWND w : WindowsOfClass(L"TabsTestWindow")) {
    wchar_t t[128] = {};
    GetWindowTextW(w, t, 127);
    if (std::wstring(t).rfind(prefix, 0) == 0 && IsWindowVisible(w)) ++n;
  }
  return n;
}

class LumvexProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAll(L"LumvexWindow");
    CloseAll(L"TabsTestWindow");
    DeleteKeyTree();
    SetDword(L"LogEnabled", 1);
    DeleteFileW(BarLogPath().c_str());
  }
  void TearDown() override {
    CloseAll(L"LumvexWindow");
    EndTestApps();
    DeleteKeyTree();
  }
  static std::string Log() { return ReadBytes(BarLogPath()); }
  static int LogCount(const std::string& text) {
    std::string log = Log();
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(LumvexProgram, ShotWritesTheBarAtScaleOneAndTwo) {
  SetDword(L"BarColor", 0x00336699);
  std::wstring one = Bin() + L"\\shot-one.bmp", two = Bin() + L"\\shot two.bmp";
  ASSERT_EQ(RunToExit(L"--shot " + one), 0);
  Bmp a = ReadBmp(one);
  ASSERT_EQ(a.width, 1280);
  ASSERT_EQ(a.height, 32);
  EXPECT_EQ(a.bytes.size(), 54u + 1280 * 32 * 4);
  EXPECT_EQ(a.Pixel(600, 5), 0x336699u);  // background
  // A top bar: strong accent rows along its bottom edge, the soft band above it.
  const uint32_t accent = 0xD47800, bg = 0x336699;
  auto mix = [](uint32_t x, uint32_t y, int w) {
    auto ch = [&](int s) { return ((w * ((x >> s) & 255) + (100 - w) * ((y >> s) & 255)) / 100) << s; };
    return ch(0) | ch(8) | ch(16);
  };
  EXPECT_EQ(a.Pixel(600, 31), mix(accent, bg, 62));
  EXPECT_EQ(a.Pixel(600, 30), mix(accent, bg, 20));
  std::string log = Log();
  EXPECT_NE(log.find("shot saved " + std::string("T:\\shot-one.bmp") + " n=0 w=1280 h=32"), std::string::npos)
      << log;

  ASSERT_EQ(RunToExit(L"--shot \"" + two + L"\" x2"), 0);  // quoted path with a blank, then the scale
  Bmp b = ReadBmp(two);
  EXPECT_EQ(b.width, 2560);
  EXPECT_EQ(b.height, 64);
  EXPECT_EQ(b.Pixel(1200, 10), 0x336699u);
  DeleteFileW(one.c_str());
  DeleteFileW(two.c_str());
}

TEST_F(LumvexProgram, ShotToAnUnwritablePathFails) {
  EXPECT_NE(RunToExit(L"--shot " + Bin() + L"\\no-such-folder\\x.bmp"), 0);
  EXPECT_EQ(Log().find("shot saved"), std::string::npos);
  EXPECT_NE(RunToExit(L"--shot"), 0);
}

TEST_F(LumvexProgram, ShotWithManyWindowsDrawsTheOverflowArrow) {
  StartTestApp(L"TabsTestAppA.exe", 17, L"Many");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Many ") == 17; }, 20000));
  std::wstring path = Bin() + L"\\shot-many.bmp";
  ASSERT_EQ(RunToExit(L"--shot " + path), 0);
  Bmp bmp = ReadBmp(path);
  ASSERT_EQ(bmp.width, 1280);
  std::string log = Log();
  EXPECT_NE(log.find("n=17 w=1280"), std::string::npos) << log;
  // The right arrow in the light theme's arrow colour stands where the "+" button would be.
  int cx = 1280 - 6 - 14, m = 16;
  EXPECT_EQ(bmp.Pixel(cx, m), 0x605A5Au);
  EXPECT_EQ(bmp.Pixel(cx - 3, m - 1), 0x605A5Au);
  DeleteFileW(path.c_str());
}

// MaxTab, MinTab, Pad and HotGrow near 2^31 or negative load clamped (640, 640, 64, 64): the first tab
// stands after a 64-px pad and the colour button and shows its window's title.
TEST_F(LumvexProgram, ShotWithExtremeSizeSettings) {
  StartTestApp(L"TabsTestAppA.exe", 3, L"Wide");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Wide ") == 3; }, 20000));
  std::wstring path = Bin() + L"\\shot-extreme.bmp";
  for (DWORD v : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    for (const wchar_t* name : {L"MaxTab", L"MinTab", L"Pad", L"HotGrow"}) SetDword(name, v);
    DeleteFileW(path.c_str());
    ASSERT_EQ(RunToExit(L"--shot " + path), 0) << v;
    Bmp bmp = ReadBmp(path);
    EXPECT_EQ(bmp.width, 1280) << v;
    EXPECT_EQ(bmp.height, 32) << v;
    if (bmp.width != 1280 || bmp.height != 32) continue;
    int dark = 0;  // title text in the light theme's colours over the light bar
    for (int y = 4; y < 28; ++y) {
      for (int x = 64 + 28 + 28; x < 64 + 28 + 640 - 1 - 18 - 5; ++x) dark += (bmp.Pixel(x, y) & 0xFF) < 0x90;
    }
    EXPECT_GT(dark, 30) << v;
    EXPECT_EQ(bmp.Pixel(40, 16), 0xF8EBDFu) << v;  // the pad left of the colour button
  }
  DeleteFileW(path.c_str());
}

HWND WaitForBar(DWORD pid) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        auto windows = WindowsOfClass(L"LumvexWindow", pid);
        found = windows.empty() ? nullptr : windows[0];
        return found != nullptr;
      },
      20000);
  return found;
}

TEST_F(LumvexProgram, BarListsFoldsShowsAndHidesAtTheEdge) {
  SetCursorPos(640, 400);
  StartTestApp(L"TabsTestAppA.exe", 2, L"Alpha");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Alpha ") == 2; }, 20000));
  StartTestApp(L"TabsTestAppB.exe", 1, L"Beta");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Beta ") == 1; }, 20000));

  Process bar = Start(LumvexExe());
  HWND window = WaitForBar(bar.pid);
  ASSERT_TRUE(window);
  Sleep(500);
  EXPECT_FALSE(IsWindowVisible(window));  // auto-hide: hidden until the pointer reaches the edge

  SetCursorPos(640, 1);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  RECT r = {};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom - r.top, 32);
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_TRUE(WaitUntil([] { return Log().find("bar show n=3") != std::string::npos; }, 3000)) << Log();
  // Beta is in front, so the two Alpha windows fold into one tab.
  EXPECT_TRUE(WaitUntil(
      [] { return Log().find("rows n=2: [0]TabsTestAppB* x1 [1]TabsTestAppA x2") != std::string::npos; }, 5000))
      << Log();
  EXPECT_TRUE(WaitUntil([] { return Log().find("hooks: mouse=") != std::string::npos; }, 5000)) << Log();

  SetCursorPos(640, 37);  // within hotGrow of the bar: stays
  Sleep(400);
  EXPECT_TRUE(IsWindowVisible(window));
  SetCursorPos(640, 300);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 5000));
  // The line follows the hide itself.
  EXPECT_TRUE(WaitUntil([] { return Log().find("bar hide") != std::string::npos; }, 3000)) << Log();

  // The reload message applies a changed TabH.
  SetDword(L"TabH", 40);
  PostMessageW(window, RegisterWindowMessageW(L"LumvexReloadConfig"), 0, 0);
  EXPECT_TRUE(WaitUntil(
      [&] {
        GetWindowRect(window, &r);
        return r.bottom - r.top == 40;
      },
      5000));

  // A second start replaces the first: one bar remains, of the new process.
  Process second = Start(LumvexExe());
  EXPECT_EQ(WaitForSingleObject(bar.handle, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(WaitForBar(second.pid));
  EXPECT_EQ(WindowsOfClass(L"LumvexWindow").size(), 1u);
  CloseHandle(bar.handle);
  CloseHandle(second.handle);
}

// Windows of another process that close send the bar no event under Wine: their tabs still leave within
// about a second, with the pointer far from the bar.
TEST_F(LumvexProgram, TabsOfAnotherProcessLeaveWhenItsWindowsClose) {
  SetDword(L"BarAutoHide", 0);
  SetCursorPos(640, 400);
  Process app = StartTestApp(L"TabsTestAppA.exe", 3, L"Gone");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Gone ") == 3; }, 20000));
  StartTestApp(L"TabsTestAppB.exe", 1, L"Stays");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Stays ") == 1; }, 20000));
  Process bar = Start(LumvexExe());
  ASSERT_TRUE(WaitForBar(bar.pid));
  ASSERT_TRUE(WaitUntil([] { return Log().find("bar show n=4") != std::string::npos; }, 10000)) << Log();
  for (HWND w : WindowsOfClass(L"TabsTestWindow", app.pid)) PostMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(app.handle, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(WaitUntil([] { return LogCount("drop hwnd=") == 3; }, 5000)) << Log();
  EXPECT_TRUE(WaitUntil([] { return Log().find("rows n=1: [0]TabsTestAppB* x1") != std::string::npos; }, 3000))
      << Log();
  CloseHandle(bar.handle);
}

// Nor does a window of another process that sets a new title: each new title reaches its tab and the
// log, with the pointer far from the bar.
TEST_F(LumvexProgram, ANewTitleOfAnotherProcessesWindowReachesItsTab) {
  SetDword(L"BarAutoHide", 0);
  SetCursorPos(640, 400);
  Process app = StartTestApp(L"TabsTestAppA.exe", 1, L"Counter");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Counter ") == 1; }, 20000));
  Process bar = Start(LumvexExe());
  ASSERT_TRUE(WaitForBar(bar.pid));
  ASSERT_TRUE(WaitUntil([] { return Log().find("bar show n=1") != std::string::npos; }, 10000)) << Log();
  std::vector<HWND> windows = WindowsOfClass(L"TabsTestWindow", app.pid);
  ASSERT_EQ(windows.size(), 1u);
  for (int round = 1; round <= 3; ++round) {
    std::wstring title = L"Counter renamed " + std::to_wstring(round);
    SetWindowTextW(windows[0], title.c_str());
    std::string line = "title=Counter renamed " + std::to_string(round) + "\r\n";
    EXPECT_TRUE(WaitUntil([&] { return Log().find(line) != std::string::npos; }, 10000)) << round << Log();
  }
  EXPECT_EQ(LogCount("] title hwnd="), 3) << Log();
  EXPECT_EQ(LogCount("drop hwnd="), 0) << Log();
  CloseHandle(bar.handle);
}

// Nor do windows of another process that are hidden and shown again: a pinned bar drops their tabs and
// brings them back, round after round.
TEST_F(LumvexProgram, TabsOfWindowsHiddenAndShownByAnotherProgramComeBack) {
  SetDword(L"BarAutoHide", 0);
  SetCursorPos(640, 400);
  Process app = StartTestApp(L"TabsTestAppA.exe", 8, L"Peek");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Peek ") == 8; }, 20000));
  Process bar = Start(LumvexExe());
  ASSERT_TRUE(WaitForBar(bar.pid));
  ASSERT_TRUE(WaitUntil([] { return Log().find("bar show n=8") != std::string::npos; }, 10000)) << Log();
  std::vector<HWND> windows = WindowsOfClass(L"TabsTestWindow", app.pid);
  ASSERT_EQ(windows.size(), 8u);
  for (int round = 1; round <= 3; ++round) {
    for (HWND w : windows) ShowWindow(w, SW_HIDE);
    ASSERT_TRUE(WaitUntil([&] { return LogCount("drop hwnd=") == 8 * round; }, 10000)) << round << Log();
    for (HWND w : windows) ShowWindow(w, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return LogCount("add hwnd=") == 8 * (round + 1); }, 10000)) << round << Log();
  }
  CloseHandle(bar.handle);
}

// Under Wine a window brought to the front is raised above the topmost bar on the screen: the pinned bar
// comes back above each window that covers it once that window is in front.
TEST_F(LumvexProgram, APinnedBarStaysAboveTheWindowsBroughtToTheFrontUnderIt) {
  SetDword(L"BarAutoHide", 0);
  SetDword(L"BarColor", 0x00336699);
  SetCursorPos(640, 400);
  Process app = StartTestApp(L"TabsTestAppA.exe", 2, L"Cover", L"00FF00");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Cover ") == 2; }, 20000));
  Process bar = Start(LumvexExe());
  ASSERT_TRUE(WaitForBar(bar.pid));
  ASSERT_TRUE(WaitUntil([] { return Log().find("bar show n=2") != std::string::npos; }, 10000)) << Log();
  // A pixel of the bar's empty part, as the screen shows it.
  auto shown = [] {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, 900, 16);
    ReleaseDC(nullptr, screen);
    return c;
  };
  std::vector<HWND> windows = WindowsOfClass(L"TabsTestWindow", app.pid);
  ASSERT_EQ(windows.size(), 2u);
  for (HWND w : windows) SetWindowPos(w, nullptr, 0, 0, 1280, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  for (int round = 0; round < 4; ++round) {
    HWND front = windows[round % 2];
    SetForegroundWindow(front);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == front; }, 10000)) << round;
    EXPECT_TRUE(WaitUntil([&] { return shown() == 0x336699u; }, 10000)) << round << " " << std::hex << shown();
  }
  CloseHandle(bar.handle);
}

TEST_F(LumvexProgram, FiveStartsAtOnceLeaveOneBar) {
  std::vector<Process> left = StartAtOnce(LumvexExe(), 5, 60000);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(WaitForBar(left[0].pid));
  EXPECT_EQ(WindowsOfClass(L"LumvexWindow").size(), 1u);
  CloseHandle(left[0].handle);
}

// Another program holds the bar's mutex and never shows a bar window: the start waits for one, then goes
// on and logs it.
TEST_F(LumvexProgram, AHolderWithoutAWindowDoesNotStopTheStart) {
  Process holder = StartMutexHolder(L"Local\\Lumvex.SingleInstance");
  ASSERT_TRUE(holder.handle);
  Process bar = Start(LumvexExe());
  EXPECT_TRUE(WaitForBar(bar.pid));
  std::string line = "] pid=" + std::to_string(bar.pid) + " goes on: instance mutex held without a window\r\n";
  EXPECT_TRUE(WaitUntil([&] { return Log().find(line) != std::string::npos; }, 5000)) << Log();
  EXPECT_NE(Log().find("=== Lumvex start"), std::string::npos);
  TerminateProcess(holder.handle, 0);
  WaitForSingleObject(holder.handle, 5000);
  CloseHandle(holder.handle);
  CloseHandle(bar.handle);
}

// Starts made together beside such a holder: exactly one of them goes on and shows a bar.
TEST_F(LumvexProgram, StartsMadeTogetherBesideAHolderWithoutAWindowLeaveOneBar) {
  EXPECT_EQ(StartsTogetherBesideAHolder(LumvexExe(), L"Local\\Lumvex.SingleInstance", L"LumvexWindow"), "");
}

// BarPos 1 puts the bar at the bottom edge; with auto-hide off it shows at start and stays shown.
TEST_F(LumvexProgram, BottomBarShowsAtStartWithoutAutoHideAndRevealsAtTheBottomEdge) {
  SetDword(L"BarPos", 1);
  SetDword(L"BarAutoHide", 0);
  SetCursorPos(640, 400);
  StartTestApp(L"TabsTestAppA.exe", 1, L"Gamma");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Gamma ") == 1; }, 20000));
  Process bar = Start(LumvexExe());
  HWND window = WaitForBar(bar.pid);
  ASSERT_TRUE(window);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  // Wine's desktop reports an auto-hidden taskbar, one row high, at the bottom edge: the bar leaves 2 px.
  RECT r = {};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.top, 800 - 2 - 32);
  EXPECT_EQ(r.bottom, 798);
  EXPECT_EQ(r.right - r.left, 1280);
  EXPECT_TRUE(WaitUntil(
      [] { return Log().find("bar rect -> (0,766)-(1280,798) taskbar edge=3 autohide=1") != std::string::npos; }, 3000))
      << Log();
  Sleep(450);  // three auto-hide ticks with the pointer far from the bar
  EXPECT_TRUE(IsWindowVisible(window));

  // Auto-hide on: the bar hides, the bottom edge reveals it, the top edge does not.
  SetDword(L"BarAutoHide", 1);
  PostMessageW(window, RegisterWindowMessageW(L"LumvexReloadConfig"), 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 5000));
  SetCursorPos(640, 0);
  Sleep(450);
  EXPECT_FALSE(IsWindowVisible(window));
  SetCursorPos(640, 794);  // above the 3-px reveal strip
  Sleep(450);
  EXPECT_FALSE(IsWindowVisible(window));
  SetCursorPos(640, 799);  // the screen's last row, in the gap below the bar
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  GetWindowRect(window, &r);
  EXPECT_EQ(r.top, 766);
  SetCursorPos(640, 400);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(window); }, 5000));
  SetCursorPos(640, 796);  // within the strip above the bar's bottom edge
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(window) != FALSE; }, 5000));
  CloseHandle(bar.handle);
}

// A window of a program whose only icon is one 16384-pixel PNG: the bar lists it without decoding that
// icon, its peak memory stays within 400 MB of the peak before, and it answers all along.
TEST_F(LumvexProgram, AProgramsHugeIconIsRefused) {
  SetDword(L"BarAutoHide", 0);
  SetCursorPos(640, 400);
  StartTestApp(L"TabsTestAppB.exe", 1, L"Calm");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Calm ") == 1; }, 20000));
  Process bar = Start(LumvexExe());
  HWND window = WaitForBar(bar.pid);
  ASSERT_TRUE(window);
  ASSERT_TRUE(WaitUntil([] { return Log().find("bar show n=1") != std::string::npos; }, 10000)) << Log();
  HANDLE query = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, bar.pid);
  ASSERT_TRUE(query);
  auto peak = [query] {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    return GetProcessMemoryInfo(query, &counters, sizeof(counters)) ? counters.PeakWorkingSetSize : SIZE_T(0);
  };
  SIZE_T before = peak();
  ASSERT_GT(before, 0u);
  StartTestApp(L"icon_bomb_setup.exe", 1, L"Bomb");
  ASSERT_TRUE(WaitUntil([] { return CountWindowsTitled(L"Bomb ") == 1; }, 20000));
  EXPECT_TRUE(WaitUntil([] { return Log().find("icon_bomb_setup") != std::string::npos; }, 10000)) << Log();
  // Wine's peak can read below an earlier one: the highest reading is kept.
  SIZE_T after = 0;
  for (int i = 0; i < 10; ++i) {
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored)) << "round " << i;
    after = std::max(after, peak());
    Sleep(300);
  }
  after = std::max(after, peak());
  EXPECT_LT(after, before + (SIZE_T(400) << 20)) << "peak before " << (before >> 20) << " MiB, after " << (after >> 20);
  CloseHandle(query);
  CloseHandle(bar.handle);
}

}  // namespace
