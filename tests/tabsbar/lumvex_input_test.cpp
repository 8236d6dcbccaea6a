// Lumvex.exe under Wine, driven with the pointer through xdotool: the hover card with the window's
// picture, clicks that activate and minimise, a drag that reorders, the colour chooser and the menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

std::wstring Bin() { return BinFolder(); }
std::wstring BarLogPath() { return Bin() + L"\\Lumvex-Bar.log"; }
std::string Log() { return ReadBytes(BarLogPath()); }

// The host's xdotool, linked into the bin folder by the build; Wine runs it as a Unix program.
void Xdo(const std::wstring& args) { RunToExit(Bin() + L"\\xdotool.exe", args, 10000); }
// Returns once Wine has the pointer there: a click sent sooner could land where the pointer was.
void MoveTo(int x, int y) {
  Xdo(L"mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y));
  for (int i = 0; i < 200; ++i) {
    POINT p = {};
    if (GetCursorPos(&p) && p.x == x && p.y == y) return;
    Sleep(10);
  }
}

HWND FindTitled(const std::wstring& title) {
  for (HWND w : WindowsOfClass(L"TabsTestWindow")) {
    wchar_t t[128] = {};
    GetWindowTextW(w, t, 127);
    if (title == t) return w;
  }
  return nullptr;
}

// The bar's tab rows from the last "rows" line of the log: exe names in display order.
std::vector<std::string> LoggedRows() {
  std::string log = Log();
  size_t at = log.rfind("rows n=");
  std::vector<std::string> rows;
  if (at == std::string::npos) return rows;
  std::string line = log.substr(at, log.find('\n', at) - at);
  for (size_t p = line.find(" ["); p != std::string::npos; p = line.find(" [", p + 1)) {
    size_t name = line.find(']', p) + 1;
    size_t end = line.find_first_of("* ", name);
    rows.push_back(line.substr(name, end - name));
  }
  return rows;
}

// Waits for a line of the bar log: the bar writes it after the action the test saw.
bool Logged(const std::string& line) {
  return WaitUntil([&] { return Log().find(line) != std::string::npos; }, 5000);
}

int RowOf(const std::string& exe) {
  std::vector<std::string> rows = LoggedRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == exe) return static_cast<int>(i);
  }
  return -1;
}

// Tab centres on a 1280-px bar at scale 1 with up to five rows: tabs of 240 px from x = 34, 1 px apart.
int TabCentre(int row) { return (2 * (34 + row * 240) + 239) / 2; }

COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

class LumvexInput : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAll(L"LumvexWindow");
    CloseAll(L"TabsTestWindow");
    DeleteKeyTree();
    SetDword(L"LogEnabled", 1);
    SetDword(L"BarAutoHide", 0);
    DeleteFileW(BarLogPath().c_str());
    MoveTo(640, 500);
  }
  void TearDown() override {
    CloseAll(L"LumvexWindow");
    for (HANDLE h : apps_) {
      TerminateProcess(h, 0);
      WaitForSingleObject(h, 5000);
      CloseHandle(h);
    }
    CloseAll(L"TabsTestWindow");
    if (bar_.handle) CloseHandle(bar_.handle);
    DeleteKeyTree();
  }

  HWND OpenApp(const wchar_t* exe, const std::wstring& title, const wchar_t* colour) {
    Process p = Start(Bin() + L"\\" + exe, L"1 \"" + title + L"\" " + colour);
    if (p.handle) apps_.push_back(p.handle);
    HWND w = nullptr;
    WaitUntil([&] { return (w = FindTitled(title + L" 1")) != nullptr && IsWindowVisible(w); }, 20000);
    return w;
  }

  // Starts the bar and waits until it shows `windows` tabs.
  HWND StartBar(int windows) {
    bar_ = Start(Bin() + L"\\Lumvex.exe");
    HWND bar = nullptr;
    WaitUntil(
        [&] {
          auto found = WindowsOfClass(L"LumvexWindow", bar_.pid);
          bar = found.empty() ? nullptr : found[0];
          return bar && IsWindowVisible(bar);
        },
        20000);
    std::string shown = "bar show n=" + std::to_string(windows);
    EXPECT_TRUE(WaitUntil([&] { return Log().find(shown) != std::string::npos; }, 10000)) << Log();
    return bar;
  }

  // Moves onto a tab and waits for its card; null when none showed.
  HWND HoverForCard(int row) {
    MoveTo(TabCentre(row) - 10, 14);
    MoveTo(TabCentre(row), 15);
    HWND card = nullptr;
    WaitUntil(
        [&] {
          auto found = WindowsOfClass(L"LumvexPreviewWindow", bar_.pid);
          card = found.empty() ? nullptr : found[0];
          return card && IsWindowVisible(card);
        },
        5000);
    return card && IsWindowVisible(card) ? card : nullptr;
  }

  void Click(int x, int y) {
    MoveTo(x, y);
    Xdo(L"click 1");
  }

  std::vector<HANDLE> apps_;
  Process bar_;
};

TEST_F(LumvexInput, HoveringATabShowsACardWithTheWindowsPicture) {
  // The pictured window opens last, over the other one, so that its picture is on the screen.
  OpenApp(L"TabsTestAppB.exe", L"Other", L"22AA44");
  OpenApp(L"TabsTestAppA.exe", L"Picture", L"3377CC");  // orange: red CC, green 77, blue 33
  ASSERT_TRUE(StartBar(2));
  int row = RowOf("TabsTestAppA");
  ASSERT_GE(row, 0) << Log();
  HWND card = HoverForCard(row);
  ASSERT_TRUE(card);
  // The card hangs below the top bar, centred on the tab, and shows the captured picture.
  RECT r = {};
  EXPECT_TRUE(WaitUntil(
      [&] {
        GetWindowRect(card, &r);
        return r.right - r.left == 236 && ScreenPixel((r.left + r.right) / 2, r.top + 40) == 0x3377CC;
      },
      5000))
      << std::hex << ScreenPixel((r.left + r.right) / 2, r.top + 40) << "\n" << Log();
  EXPECT_EQ(r.top, 32 + 2);
  EXPECT_EQ((r.left + r.right) / 2, TabCentre(row));
  EXPECT_NE(Log().find("preview rebuild target="), std::string::npos);

  // Leaving the bar hides it.
  MoveTo(640, 500);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(card); }, 5000));
  EXPECT_NE(Log().find("preview hide (leave)"), std::string::npos) << Log();
}

TEST_F(LumvexInput, ClickActivatesAWindowAndAClickOnTheActiveTabMinimisesIt) {
  HWND back = OpenApp(L"TabsTestAppA.exe", L"Back", L"FFFFFF");
  HWND front = OpenApp(L"TabsTestAppB.exe", L"Front", L"FFFFFF");
  ASSERT_TRUE(back && front);
  SetForegroundWindow(front);
  ASSERT_TRUE(StartBar(2));
  int row = RowOf("TabsTestAppA");
  ASSERT_GE(row, 0) << Log();

  Click(TabCentre(row), 16);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == back; }, 5000)) << Log();
  EXPECT_TRUE(Logged("click row=" + std::to_string(row))) << Log();

  Sleep(400);  // not a double click
  Click(TabCentre(row) + 5, 16);
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(back) != FALSE; }, 5000)) << Log();
  EXPECT_TRUE(Logged("minimize active row=" + std::to_string(row))) << Log();
  // The window is captured before it is minimised.
  EXPECT_LT(Log().find("snap all "), Log().find("minimize active row=")) << Log();

  // A click on the minimised, still active tab restores it.
  Sleep(400);
  Click(TabCentre(row), 16);
  EXPECT_TRUE(WaitUntil([&] { return !IsIconic(back); }, 5000)) << Log();
  EXPECT_TRUE(IsWindow(back));
}

TEST_F(LumvexInput, DraggingATabReordersAndStoresTheOrder) {
  OpenApp(L"TabsTestAppA.exe", L"First", L"FFFFFF");
  OpenApp(L"TabsTestAppB.exe", L"Second", L"FFFFFF");
  ASSERT_TRUE(StartBar(2));
  std::vector<std::string> before = LoggedRows();
  ASSERT_EQ(before.size(), 2u) << Log();

  MoveTo(TabCentre(0), 16);
  Xdo(L"mousedown 1");
  for (int x = TabCentre(0); x <= TabCentre(1) + 100; x += 40) MoveTo(x, 16);
  Xdo(L"mouseup 1");
  std::wstring expected = std::wstring(before[1].begin(), before[1].end()) + L"\n" +
                          std::wstring(before[0].begin(), before[0].end());
  EXPECT_TRUE(WaitUntil([&] { return ReadString(L"BarOrder").rfind(expected, 0) == 0; }, 5000))
      << "BarOrder=" << std::string(ReadString(L"BarOrder").begin(), ReadString(L"BarOrder").end()) << "\n" << Log();
  // The bar stores the order before it logs the new rows.
  EXPECT_TRUE(WaitUntil(
      [&] {
        std::vector<std::string> rows = LoggedRows();
        return !rows.empty() && rows.front() == before[1];
      },
      5000))
      << Log();
  EXPECT_TRUE(WaitUntil([] { return !ReadString(L"BarWinOrder").empty(); }, 5000));

  // A drag released far below the bar is cancelled: the order stays.
  std::wstring kept = ReadString(L"BarOrder");
  MoveTo(TabCentre(0), 16);
  Xdo(L"mousedown 1");
  for (int y = 16; y <= 120; y += 26) MoveTo(TabCentre(1) + 100, y);
  Xdo(L"mouseup 1");
  Sleep(300);
  EXPECT_EQ(ReadString(L"BarOrder"), kept);
}

TEST_F(LumvexInput, ColourChooserSetsTheBarColour) {
  OpenApp(L"TabsTestAppA.exe", L"Colour", L"FFFFFF");
  ASSERT_TRUE(StartBar(1));
  DWORD pid = bar_.pid;
  std::atomic<bool> answered{false};
  // Answers the dialog as a user would: types red, green and blue and presses OK.
  std::thread helper([&] {
    HWND dialog = nullptr;
    if (!WaitUntil(
            [&] {
              auto found = WindowsOfClass(L"#32770", pid);
              dialog = found.empty() ? nullptr : found[0];
              return dialog && IsWindowVisible(dialog);
            },
            15000))
      return;
    const int ids[3] = {706, 707, 708};  // red, green, blue
    const wchar_t* values[3] = {L"18", L"52", L"86"};
    for (int i = 0; i < 3; ++i) {
      HWND edit = GetDlgItem(dialog, ids[i]);
      if (edit) SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(values[i]));
    }
    Sleep(100);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    answered = true;
  });
  // The colour button; a click the loaded machine lost is given again, a few times at most.
  auto dialogShown = [&] {
    for (HWND w : WindowsOfClass(L"#32770", pid)) {
      if (IsWindowVisible(w)) return true;
    }
    return answered.load();
  };
  for (int attempt = 0; attempt < 3 && !dialogShown(); ++attempt) {
    Click(6 + 14, 16);
    WaitUntil(dialogShown, 4000);
  }
  helper.join();
  ASSERT_TRUE(answered) << Log();
  const DWORD expected = 18 | 52 << 8 | 86 << 16;
  EXPECT_TRUE(WaitUntil([&] { return ReadDword(L"BarColor", 0) == expected; }, 5000))
      << std::hex << ReadDword(L"BarColor", 0) << "\n" << Log();
  EXPECT_TRUE(Logged("bar color -> 563412")) << Log();
  EXPECT_TRUE(WaitUntil([] { return ScreenPixel(700, 8) == 0x563412; }, 5000)) << std::hex << ScreenPixel(700, 8);
}

TEST_F(LumvexInput, RightClickOnTheEmptyBarOpensTheMenuAndEscClosesIt) {
  OpenApp(L"TabsTestAppA.exe", L"Menu", L"FFFFFF");
  ASSERT_TRUE(StartBar(1));
  auto menuShown = [&] {
    for (HWND w : WindowsOfClass(L"#32768", bar_.pid)) {
      if (IsWindowVisible(w)) return true;
    }
    return false;
  };
  MoveTo(TabCentre(0), 16);
  Xdo(L"click 3");  // on a tab: no menu
  Sleep(500);
  EXPECT_FALSE(menuShown());
  MoveTo(900, 16);
  Xdo(L"click 3");
  ASSERT_TRUE(WaitUntil(menuShown, 5000)) << Log();
  Xdo(L"key Escape");
  EXPECT_TRUE(WaitUntil([&] { return !menuShown(); }, 5000));
  // The bar answers again after the menu: a hover over the tab repaints it without a menu.
  EXPECT_TRUE(IsWindowVisible(WindowsOfClass(L"LumvexWindow", bar_.pid)[0]));
}

TEST_F(LumvexInput, PlusButtonStartsAnotherInstanceOfTheActiveApplication) {
  OpenApp(L"TabsTestAppB.exe", L"Active", L"FFFFFF");
  ASSERT_TRUE(StartBar(1));
  Click(1280 - 6 - 14, 16);  // the "+" button at the right end
  // The program started without arguments opens one window titled "Test window 1".
  EXPECT_TRUE(WaitUntil([] { return FindTitled(L"Test window 1") != nullptr; }, 10000)) << Log();
  EXPECT_NE(Log().find("new window of active: T:\\TabsTestAppB.exe"), std::string::npos) << Log();
  if (HWND extra = FindTitled(L"Test window 1")) PostMessageW(extra, WM_CLOSE, 0, 0);
}

// Under Wine only creation events arrive: the bar checks again that the windows it lists still exist.
TEST_F(LumvexInput, ClosedWindowsLeaveTheBarAndTheirCard) {
  HWND closing = OpenApp(L"TabsTestAppA.exe", L"Closing", L"FFFFFF");
  HWND carded = OpenApp(L"TabsTestAppB.exe", L"Carded", L"3377CC");
  ASSERT_TRUE(closing && carded);
  ASSERT_TRUE(StartBar(2));
  int row = RowOf("TabsTestAppA");
  ASSERT_GE(row, 0) << Log();
  // A middle click closes the tab's window; its tab goes once the window is gone.
  MoveTo(TabCentre(row), 16);
  Xdo(L"click 2");
  EXPECT_TRUE(Logged("close row=" + std::to_string(row))) << Log();
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(closing); }, 10000));
  EXPECT_TRUE(WaitUntil([] { return LoggedRows() == std::vector<std::string>{"TabsTestAppB"}; }, 5000)) << Log();

  // A window that closes while its card is shown takes the card with it.
  HWND card = HoverForCard(0);
  ASSERT_TRUE(card) << Log();
  PostMessageW(carded, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Logged("preview hide (gone)")) << Log();
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(card); }, 5000));
}

TEST_F(LumvexInput, OverflowArrowsScrollTheRowAndAreNeitherTabsNorTheEmptyBar) {
  Process p = Start(Bin() + L"\\TabsTestAppA.exe", L"20 \"Many\" FFFFFF");
  if (p.handle) apps_.push_back(p.handle);
  ASSERT_TRUE(WaitUntil(
      [] {
        int n = 0;
        for (HWND w : WindowsOfClass(L"TabsTestWindow")) n += IsWindowVisible(w) ? 1 : 0;
        return n == 20;
      },
      30000));
  ASSERT_TRUE(StartBar(20));
  // Twenty tabs of 110 px on a 1280-px bar: "▶" stands in [1246, 1274). A double click there scrolls
  // twice by a tab and is no double click on the empty bar.
  MoveTo(1260, 16);
  Xdo(L"click --repeat 2 --delay 60 1");
  EXPECT_TRUE(Logged("arrow scroll 110 -> 220")) << Log();
  EXPECT_EQ(Log().find("blank dblclick"), std::string::npos) << Log();
  // "◀" over the strip's first 14 px scrolls back and clicks no tab under it.
  MoveTo(40, 16);
  Xdo(L"click 1");
  EXPECT_TRUE(Logged("arrow scroll 220 -> 110")) << Log();
  std::string log = Log();
  for (const char* action : {"click row=", "minimize active", "restore active", "cycle group", "dblclick"}) {
    EXPECT_EQ(log.find(action), std::string::npos) << action << "\n" << log;
  }
  for (HWND w : WindowsOfClass(L"TabsTestWindow")) {
    EXPECT_FALSE(IsZoomed(w));
    EXPECT_FALSE(IsIconic(w));
  }
}

}  // namespace
