// Window tracking, folding and ordering with scripted windows behind the query table.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "common/usage.h"
#include "tabsbar/bar_input.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_rows.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/window_list.h"
#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"
#include "tests/tabsbar/scripted_windows.h"

using namespace testsupport;

namespace {

// Runs this thread's messages until `done` holds or `ms` pass.
bool WaitUntilPumped(bool (*done)(), DWORD ms) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

class WindowListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteKeyTree();
    InstallScript();
    WindowList.clear();
    Rows.clear();
    Activation = ActivationOrder();
    AppOrder.clear();
    WindowOrder.clear();
    BarUi = BarUiState();
    Bar = BarSettings();
    Bar.barWidth = 1280;
  }
  void TearDown() override {
    CloseScriptedWindows();
    UninstallScript();
    DeleteKeyTree();
  }
  // A bar window of this thread with the real window procedure.
  static void OpenBarWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = BarWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumvexWindow";
    RegisterClassW(&wc);
    BarWindow = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"LumvexWindow", L"Lumvex", WS_POPUP, 0, 0, 100,
                                32, nullptr, nullptr, wc.hInstance, nullptr);
  }
  static void CloseBarWindow() {
    DestroyWindow(BarWindow);
    BarWindow = nullptr;
    UnregisterClassW(L"LumvexWindow", GetModuleHandleW(nullptr));
  }
  // Windows of `count` applications, one each: titles and exe names prefix0, prefix1, ...
  static std::vector<HWND> OpenApps(const std::wstring& prefix, int count, DWORD firstPid) {
    std::vector<HWND> windows;
    for (int i = 0; i < count; ++i) {
      std::wstring n = std::to_wstring(i);
      windows.push_back(OpenScriptedWindow(prefix + n, firstPid + i, L"C:\\apps\\" + prefix + n + L".exe"));
    }
    return windows;
  }
  static bool PumpUntilRefreshed() { return WaitUntilPumped([] { return !BarUi.refreshPending; }, 3000); }
  static std::wstring Titles() {
    std::wstring s;
    for (const WindowEntry& e : WindowList) s += e.title + L";";
    return s;
  }
  static std::string RowText() {
    std::string s;
    for (const TabRow& r : Rows) {
      s += std::to_string(r.first) + "+" + std::to_string(r.count) + (r.folded ? "f " : " ");
    }
    return s;
  }
};

TEST_F(WindowListTest, ListsCandidatesGroupedByAppAndFoldsOthersThanTheForeground) {
  HWND a1 = OpenScriptedWindow(L"A1", 10, L"C:\\apps\\alpha.exe");
  HWND b1 = OpenScriptedWindow(L"B1", 20, L"C:\\apps\\Beta.EXE");
  OpenScriptedWindow(L"A2", 11, L"C:\\other\\ALPHA.exe");  // another process of the same exe
  OpenScriptedWindow(L"", 10, L"");                         // no title: not listed
  Script.foreground = b1;
  RefreshWindowList(true);
  EXPECT_EQ(Titles(), L"A1;A2;B1;");
  EXPECT_EQ(WindowList[0].exeName, L"alpha");
  EXPECT_EQ(WindowList[2].exeName, L"Beta");
  EXPECT_EQ(RowText(), "0+2f 2+1 ");
  EXPECT_EQ(BarUi.activeRow, 1);

  Script.foreground = a1;
  RefreshWindowList(true);
  EXPECT_EQ(RowText(), "0+1 1+1 2+1 ");
  EXPECT_EQ(BarUi.activeRow, 0);
  // Apps joined the app order in row order.
  ASSERT_EQ(AppOrder.size(), 2u);
  EXPECT_EQ(AppOrder[0], L"alpha");
}

// A refresh writes its "rows" line only when the rows changed: the rechecks while a card shows, every
// 300 ms, leave the bar log alone.
TEST_F(WindowListTest, RefreshesThatChangeNothingWriteNoRowsLine) {
  std::wstring full = BinFolder() + L"\\rows-test.log";
  wcsncpy(Bar.logPath, full.c_str(), 259);
  DeleteFileW(full.c_str());
  Bar.logEnabled = true;
  auto rowsLines = [&] {
    std::string text = ReadBytes(full);
    int n = 0;
    for (size_t at = text.find("rows n="); at != std::string::npos; at = text.find("rows n=", at + 1)) ++n;
    return n;
  };
  OpenScriptedWindow(L"L1", 10, L"C:\\logq.exe");
  for (int i = 0; i < 5; ++i) RefreshWindowList(true);
  EXPECT_EQ(rowsLines(), 1);
  HWND l2 = OpenScriptedWindow(L"L2", 20, L"C:\\logr.exe");
  RefreshWindowList(true);
  RefreshWindowList(true);
  EXPECT_EQ(rowsLines(), 2);
  std::string text = ReadBytes(full);
  EXPECT_NE(text.find("rows n=2: [0]logq* x1 [1]logr* x1"), std::string::npos) << text;
  ShowWindow(l2, SW_HIDE);
  RefreshWindowList(true);
  EXPECT_EQ(rowsLines(), 3);
  Bar.logEnabled = false;
  DeleteFileW(full.c_str());
}

// The foreground change of an activation may land after SetForegroundWindow returns: the switch counts
// once the target is in front, within a second; an activation that never lands counts nothing.
TEST_F(WindowListTest, ASwitchCountsWhenTheForegroundChangesLater) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  HWND a = OpenScriptedWindow(L"A1", 10, L"C:\\a.exe");
  HWND b = OpenScriptedWindow(L"B1", 20, L"C:\\b.exe");
  Script.foreground = a;
  RefreshWindowList(true);
  EnsureUsageLoaded();
  const uint64_t base = UsageCount(UsageSwitch);
  ActivateWindow(b);
  EXPECT_EQ(UsageCount(UsageSwitch), base);
  WaitUntilPumped([] { return false; }, 200);
  EXPECT_EQ(UsageCount(UsageSwitch), base);
  Script.foreground = b;  // the change lands
  WaitUntilPumped([] { return false; }, 300);
  EXPECT_EQ(UsageCount(UsageSwitch), base + 1);
  WaitUntilPumped([] { return false; }, 200);
  EXPECT_EQ(UsageCount(UsageSwitch), base + 1);  // counted once

  ActivateWindow(a);  // stays behind for more than a second
  WaitUntilPumped([] { return false; }, 1300);
  Script.foreground = a;
  WaitUntilPumped([] { return false; }, 300);
  EXPECT_EQ(UsageCount(UsageSwitch), base + 1);

  ActivateWindow(a);  // already in front: no switch
  WaitUntilPumped([] { return false; }, 200);
  EXPECT_EQ(UsageCount(UsageSwitch), base + 1);

  ActivateWindow(b);  // a later activation while one is watched
  ActivateWindow(b);
  Script.foreground = b;
  WaitUntilPumped([] { return false; }, 300);
  EXPECT_EQ(UsageCount(UsageSwitch), base + 2);
  CloseBarWindow();
}

// Icons extracted from process images, by image path: each call makes a new icon, as ExtractIconExW does.
std::vector<std::pair<std::wstring, HICON>> Extracted;

HICON MadeIcon(const std::wstring& image) {
  BYTE andMask[32 * 4], xorMask[32 * 4];
  memset(andMask, 0xFF, sizeof(andMask));
  memset(xorMask, 0, sizeof(xorMask));
  HICON icon = CreateIcon(nullptr, 32, 32, 1, 1, andMask, xorMask);
  Extracted.push_back({image, icon});
  return icon;
}

bool IconAlive(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return false;
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return true;
}

// A process icon lives while a listed window belongs to its process; a process that was given the id of an
// ended one gets its own image's icon, also while the ended one's tab is still listed.
TEST_F(WindowListTest, ProcessIconsLeaveWithTheirProcessesWindows) {
  Extracted.clear();
  Query.extractImageIcon = MadeIcon;
  HWND a = OpenScriptedWindow(L"A1", 700, L"C:\\apps\\alpha.exe");
  HWND a2 = OpenScriptedWindow(L"A2", 700, L"C:\\apps\\alpha.exe");
  RefreshWindowList(true);
  ASSERT_EQ(Extracted.size(), 1u);  // one icon for both windows of the process
  HICON alpha = Extracted[0].second;
  ASSERT_TRUE(alpha);
  EXPECT_EQ(WindowList[0].icon, alpha);
  EXPECT_EQ(WindowList[1].icon, alpha);
  EXPECT_EQ(ProcessIconCount(), 1u);

  // Process 700 ended (its windows are still listed, as under Wine) and a new one has the same id.
  Script.image[700] = L"C:\\apps\\beta.exe";
  HWND b = OpenScriptedWindow(L"B1", 700, L"");
  RefreshWindowList(true);
  ASSERT_EQ(Extracted.size(), 2u);
  EXPECT_EQ(Extracted[1].first, L"C:\\apps\\beta.exe");
  int bi = FindListedWindow(b);
  ASSERT_GE(bi, 0);
  EXPECT_EQ(WindowList[bi].icon, Extracted[1].second);
  EXPECT_NE(WindowList[bi].icon, alpha);

  // The ended process's windows close: its icon leaves although its id is still listed.
  DestroyWindow(a);
  DestroyWindow(a2);
  RefreshWindowList(true);
  EXPECT_EQ(ProcessIconCount(), 1u);
  EXPECT_FALSE(IconAlive(alpha));
  EXPECT_TRUE(IconAlive(static_cast<HICON>(WindowList[0].icon)));

  // A cache hit for a listed window opens no process: its entry knows the process.
  const int queries = Script.imageQueries;
  SetWindowTextW(b, L"B1 renamed");
  RefreshWindowList(true);
  ASSERT_EQ(WindowList[0].title, L"B1 renamed");
  EXPECT_EQ(WindowList[0].icon, Extracted[1].second);
  EXPECT_EQ(Script.imageQueries, queries);
  EXPECT_EQ(Extracted.size(), 2u);

  DestroyWindow(b);
  RefreshWindowList(true);
  EXPECT_TRUE(WindowList.empty());
  EXPECT_EQ(ProcessIconCount(), 0u);
  for (const auto& made : Extracted) EXPECT_FALSE(IconAlive(made.second));

  // Programs that come and go leave no icons behind.
  for (int i = 0; i < 30; ++i) {
    HWND w = OpenScriptedWindow(L"N", 800 + i, L"C:\\apps\\notepad.exe");
    RefreshWindowList(true);
    EXPECT_EQ(ProcessIconCount(), 1u);
    DestroyWindow(w);
  }
  RefreshWindowList(true);
  EXPECT_EQ(ProcessIconCount(), 0u);
  int alive = 0;
  for (const auto& made : Extracted) alive += IconAlive(made.second);
  EXPECT_EQ(alive, 0);
}

// Live thumbnails behind the query table: registered ones get ids 1, 2, ...
std::vector<HTHUMBNAIL> Registered, Unregistered;

HRESULT FakeRegister(HWND, HWND, HTHUMBNAIL* thumbnail) {
  *thumbnail = reinterpret_cast<HTHUMBNAIL>(static_cast<INT_PTR>(Registered.size() + 1));
  Registered.push_back(*thumbnail);
  return S_OK;
}
HRESULT FakeUpdate(HTHUMBNAIL, const DWM_THUMBNAIL_PROPERTIES*) { return S_OK; }
HRESULT FakeUnregister(HTHUMBNAIL thumbnail) {
  Unregistered.push_back(thumbnail);
  return S_OK;
}

// A live card whose window is minimised drops its thumbnail at the next refresh and stays shown (on the
// capture or the icon); a card whose window is gone hides.
TEST_F(WindowListTest, ALiveCardFallsBackWhenItsWindowIsMinimised) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  BarUi.shown = true;
  Registered.clear();
  Unregistered.clear();
  Query.registerThumbnail = FakeRegister;
  Query.updateThumbnail = FakeUpdate;
  Query.unregisterThumbnail = FakeUnregister;
  HWND a = OpenScriptedWindow(L"A1", 10, L"C:\\a.exe");
  HWND b = OpenScriptedWindow(L"B1", 20, L"C:\\b.exe");
  RefreshWindowList(true);
  ShowPreview(0);
  ASSERT_TRUE(PreviewShown());
  ASSERT_EQ(Registered.size(), 1u);
  RefreshWindowList(true);  // nothing changed: the thumbnail stays
  EXPECT_TRUE(Unregistered.empty());

  ShowWindow(a, SW_MINIMIZE);
  RefreshWindowList(true);
  EXPECT_TRUE(PreviewShown());
  ASSERT_EQ(Unregistered.size(), 1u);
  EXPECT_EQ(Unregistered[0], Registered[0]);
  RefreshWindowList(true);
  HidePreview("");
  EXPECT_EQ(Unregistered.size(), 1u);  // unregistered once

  ShowPreview(1);  // the other window's live card; the window closes under it
  ASSERT_EQ(Registered.size(), 2u);
  DestroyWindow(b);
  RefreshWindowList(true);
  EXPECT_FALSE(PreviewShown());
  ASSERT_EQ(Unregistered.size(), 2u);
  EXPECT_EQ(Unregistered[1], Registered[1]);
  CloseBarWindow();
}

TEST_F(WindowListTest, CloakedAndHiddenWindowsAreDroppedAndComeBackBehindTheirApp) {
  HWND a1 = OpenScriptedWindow(L"A1", 10, L"C:\\a.exe");
  OpenScriptedWindow(L"B1", 20, L"C:\\b.exe");
  HWND a2 = OpenScriptedWindow(L"A2", 10, L"C:\\a.exe");
  RefreshWindowList(true);
  EXPECT_EQ(Titles(), L"A1;A2;B1;");
  Script.cloaked.insert(a1);
  RefreshWindowList(true);
  EXPECT_EQ(Titles(), L"A2;B1;");
  Script.cloaked.clear();
  RefreshWindowList(true);
  EXPECT_EQ(Titles(), L"A2;A1;B1;");
  ShowWindow(a2, SW_HIDE);
  SetWindowTextW(a1, L"");  // a listed window whose title empties keeps its tab with the exe name
  RefreshWindowList(true);
  EXPECT_EQ(Titles(), L"a;B1;");
}

TEST_F(WindowListTest, ActivationStampsChooseTheFoldedRepresentative) {
  HWND a1 = OpenScriptedWindow(L"A1", 10, L"C:\\a.exe");
  HWND a2 = OpenScriptedWindow(L"A2", 10, L"C:\\a.exe");
  HWND b1 = OpenScriptedWindow(L"B1", 20, L"C:\\b.exe");
  Script.foreground = a2;
  RefreshWindowList(true);
  Script.foreground = a1;
  RefreshWindowList(true);
  Script.foreground = b1;
  RefreshWindowList(true);
  ASSERT_EQ(RowText(), "0+2f 2+1 ");
  EXPECT_EQ(WindowList[Rows[0].rep].hwnd, ToHandle(a1));
}

TEST_F(WindowListTest, AfterMoveRowTheActiveRowFollowsTheForegroundWindow) {
  OpenScriptedWindow(L"A1", 10, L"C:\\a.exe");
  OpenScriptedWindow(L"B1", 20, L"C:\\b.exe");
  HWND c1 = OpenScriptedWindow(L"C1", 30, L"C:\\c.exe");
  Script.foreground = c1;
  RefreshWindowList(true);
  ASSERT_EQ(BarUi.activeRow, 2);
  MoveRow(2, 0);  // C first: its tab is now row 0
  EXPECT_EQ(WindowList[Rows[0].rep].title, L"C1");
  EXPECT_EQ(BarUi.activeRow, 0);
  RegValue order = ReadRawValue(L"BarOrder");
  ASSERT_EQ(order.type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegText(order), L"c\na\nb\n");
  LoadKeptOrders();
  ASSERT_EQ(WindowOrder.size(), 1u);
  EXPECT_EQ(WindowOrder[0], ToHandle(c1));
}

TEST_F(WindowListTest, ExcludedClassesToolAndOwnedWindows) {
  HWND plain = OpenScriptedWindow(L"P", 10, L"C:\\a.exe");
  EXPECT_TRUE(IsTabbableWindow(plain));
  HWND tool = CreateWindowExW(WS_EX_TOOLWINDOW, L"ScriptedTabWindow", L"T", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr);
  EXPECT_FALSE(IsTabbableWindow(tool));
  SetWindowLongPtrW(tool, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_APPWINDOW);
  EXPECT_TRUE(IsTabbableWindow(tool));
  HWND clickThrough = CreateWindowExW(WS_EX_TRANSPARENT, L"ScriptedTabWindow", L"C", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(IsTabbableWindow(clickThrough));
  HWND owned = CreateWindowExW(0, L"ScriptedTabWindow", L"O", WS_POPUP, 0, 0, 10, 10, plain, nullptr, nullptr, nullptr);
  EXPECT_FALSE(IsTabbableWindow(owned));
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"LumvexPreviewWindow";
  RegisterClassW(&wc);
  HWND preview = CreateWindowExW(0, L"LumvexPreviewWindow", L"X", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
  EXPECT_FALSE(IsTabbableWindow(preview));
  DestroyWindow(owned);
  DestroyWindow(clickThrough);
  DestroyWindow(tool);
  DestroyWindow(preview);
}

// A message that reaches the bar while a refresh waits for a window's icon answer (a display change here)
// asks for a refresh of its own: it must not run inside the one in progress, but after it, from timer 1.
TEST_F(WindowListTest, ARefreshAskedForDuringARefreshRunsLaterFromTheTimer) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  BarUi.shown = true;
  HWND a1 = OpenScriptedWindow(L"A1", 10, L"C:\\a.exe");
  RefreshWindowList(true);
  ASSERT_EQ(Titles(), L"A1;");

  HWND interrupting = nullptr;
  int sent = 0;
  Script.whileAskingIcon = [&](HWND w) {
    if (w != interrupting || sent) return;
    ++sent;
    SendMessageW(BarWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
  };
  // A new window: the message arrives while its entry is being made.
  interrupting = OpenScriptedWindow(L"D1", 40, L"C:\\d.exe");
  RefreshWindowList(true);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(Titles(), L"A1;D1;");
  EXPECT_TRUE(BarUi.refreshPending);

  // A renamed window whose refresh is interrupted while another one has gone.
  ASSERT_TRUE(PumpUntilRefreshed());
  sent = 0;
  HWND b1 = OpenScriptedWindow(L"B1", 20, L"C:\\b.exe");
  RefreshWindowList(true);
  ASSERT_EQ(Titles(), L"A1;D1;B1;");
  interrupting = b1;
  SetWindowTextW(b1, L"B1 renamed");
  ShowWindow(a1, SW_HIDE);
  Script.foreground = b1;
  RefreshWindowList(true);
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(Titles(), L"D1;B1 renamed;");
  EXPECT_TRUE(BarUi.refreshPending);

  // The deferred refresh runs from timer 1 and sees a window opened since.
  Script.whileAskingIcon = nullptr;
  OpenScriptedWindow(L"E1", 50, L"C:\\e.exe");
  ASSERT_TRUE(PumpUntilRefreshed());
  EXPECT_EQ(Titles(), L"D1;B1 renamed;E1;");
  EXPECT_EQ(BarUi.activeRow, 1);

  CloseBarWindow();
}

// A burst of window notices makes one refresh, from timer 1, and only while the bar is shown; a hidden
// bar refreshes when it is shown.
TEST_F(WindowListTest, WindowNoticesAreDebouncedAndWaitWhileHidden) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  BarUi.shown = true;
  Script.foreground = OpenScriptedWindow(L"A1", 10, L"C:\\a.exe");  // each refresh stamps it
  auto notify = [](int times) {
    for (int i = 0; i < times; ++i) PostMessageW(BarWindow, WM_BAR_WINDOWS_CHANGED, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, BarWindow, WM_BAR_WINDOWS_CHANGED, WM_BAR_WINDOWS_CHANGED, PM_REMOVE))
      DispatchMessageW(&msg);
  };
  notify(5);
  EXPECT_TRUE(BarUi.refreshPending);
  EXPECT_EQ(Activation.counter, 0);  // not at once
  OpenScriptedWindow(L"B1", 20, L"C:\\b.exe");
  ASSERT_TRUE(PumpUntilRefreshed());
  EXPECT_EQ(Activation.counter, 1);
  EXPECT_EQ(Titles(), L"A1;B1;");
  WaitUntilPumped([] { return false; }, 300);  // nothing more follows
  EXPECT_EQ(Activation.counter, 1);

  ShowBar(false);
  OpenScriptedWindow(L"C1", 30, L"C:\\c.exe");
  notify(3);
  EXPECT_TRUE(BarUi.refreshPending);
  ASSERT_TRUE(PumpUntilRefreshed());
  EXPECT_EQ(Activation.counter, 1);
  EXPECT_EQ(Titles(), L"A1;B1;");
  ShowBar(true);
  EXPECT_EQ(Activation.counter, 2);
  EXPECT_EQ(Titles(), L"A1;B1;C1;");
  CloseBarWindow();
}

int RefreshesWanted = 0;

// Windows that close, hide, show again or move to another desktop without any notice (as other processes'
// windows do under Wine) lose or regain their tabs within a second; while nothing changes, the check
// refreshes nothing. Each refresh stamps the foreground window, so the stamp counter counts refreshes.
TEST_F(WindowListTest, WindowsChangingWithoutANoticeAreFoundByTheCheck) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  BarUi.shown = true;
  std::vector<HWND> windows = OpenApps(L"V", 5, 300);
  Script.foreground = windows[4];
  RefreshWindowList(true);
  ASSERT_EQ(Titles(), L"V0;V1;V2;V3;V4;");
  auto refreshes = [] { return Activation.counter; };
  auto quiet = [&](int expected) {
    WaitUntilPumped([] { return false; }, 1200);
    EXPECT_EQ(refreshes(), expected) << Titles();
  };
  quiet(1);

  DestroyWindow(windows[1]);
  ShowWindow(windows[3], SW_HIDE);
  Script.cloaked.insert(windows[2]);
  EXPECT_TRUE(WaitUntilPumped([] { return WindowList.size() == 2; }, 5000)) << Titles();
  EXPECT_EQ(Titles(), L"V0;V4;");
  EXPECT_EQ(Rows.size(), 2u);
  EXPECT_EQ(refreshes(), 2);
  quiet(2);

  // Shown again and uncloaked: back, each behind its app (here at the end), in one refresh.
  ShowWindow(windows[3], SW_SHOWNOACTIVATE);
  Script.cloaked.clear();
  EXPECT_TRUE(WaitUntilPumped([] { return WindowList.size() == 4; }, 5000)) << Titles();
  EXPECT_EQ(Titles(), L"V0;V4;V2;V3;");
  EXPECT_EQ(refreshes(), 3);
  quiet(3);

  // With no tab left, a window that shows still gets one.
  for (HWND w : {windows[0], windows[2], windows[3], windows[4]}) ShowWindow(w, SW_HIDE);
  EXPECT_TRUE(WaitUntilPumped([] { return WindowList.empty(); }, 5000)) << Titles();
  ShowWindow(windows[0], SW_SHOWNOACTIVATE);
  EXPECT_TRUE(WaitUntilPumped([] { return WindowList.size() == 1; }, 5000)) << Titles();
  const int shownAgain = refreshes();

  // A hidden bar leaves the list for the refresh of the next show.
  ShowBar(false);
  ShowWindow(windows[4], SW_SHOWNOACTIVATE);
  DestroyWindow(windows[0]);
  quiet(shownAgain);
  ShowBar(true);
  EXPECT_EQ(Titles(), L"V4;");
  CloseBarWindow();
}

// A new title, a new icon and a foreground that comes back after none was send no notice under Wine: the
// check finds the title and the foreground, and every refresh asks for the icon again.
TEST_F(WindowListTest, TitlesIconsAndTheForegroundFollowWithoutANotice) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  BarUi.shown = true;
  std::vector<HWND> windows = OpenApps(L"T", 3, 400);
  Script.foreground = windows[2];
  RefreshWindowList(true);
  ASSERT_EQ(Titles(), L"T0;T1;T2;");
  ASSERT_EQ(BarUi.activeRow, 2);

  SetWindowTextW(windows[1], L"T1 renamed");
  EXPECT_TRUE(WaitUntilPumped([] { return Titles() == L"T0;T1 renamed;T2;"; }, 5000)) << Titles();
  SetWindowTextW(windows[1], L"");  // the exe name stands in
  EXPECT_TRUE(WaitUntilPumped([] { return Titles() == L"T0;T1;T2;"; }, 5000)) << Titles();

  HICON icon = CreateIcon(GetModuleHandleW(nullptr), 16, 16, 1, 32, nullptr, std::vector<BYTE>(16 * 16 * 4).data());
  ASSERT_TRUE(icon);
  Script.icons[windows[0]] = icon;
  RefreshWindowList(true);
  EXPECT_EQ(WindowList[0].icon, icon);

  Script.foreground = nullptr;
  EXPECT_TRUE(WaitUntilPumped([] { return BarUi.activeRow == -1; }, 5000));
  Script.foreground = windows[0];
  EXPECT_TRUE(WaitUntilPumped([] { return BarUi.activeRow == 0; }, 5000));
  // The bar in front (its menu or colour chooser open) leaves the tab marked.
  Script.foreground = BarWindow;
  const int counter = Activation.counter;
  WaitUntilPumped([] { return false; }, 1200);
  EXPECT_EQ(Activation.counter, counter);  // settled: the check refreshes nothing more
  EXPECT_EQ(BarUi.activeRow, 0);
  CloseBarWindow();
  DestroyIcon(icon);
}

int TaskbarRequests = 0;
UINT_PTR CountedTaskbar(DWORD message, PAPPBARDATA data) {
  ++TaskbarRequests;
  return SHAppBarMessage(message, data);
}

// At rest the hidden bar's auto-hide tick asks the taskbar nothing: its state is read by a placement and
// again after a settings change, and the cursor alone still reveals and hides the bar.
TEST_F(WindowListTest, TheHiddenBarAsksTheTaskbarOnlyAfterAChange) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  AskTaskbar = CountedTaskbar;
  Bar.autoHide = 1;
  SetCursorPos(640, 400);
  PositionBar();
  EXPECT_EQ(TaskbarRequests, 2);
  const int minute = 60000 / 150;
  for (int i = 0; i < minute; ++i) AutoHideTick();
  EXPECT_EQ(TaskbarRequests, 2);
  EXPECT_FALSE(BarUi.shown);
  SendMessageW(BarWindow, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
  EXPECT_EQ(TaskbarRequests, 4);
  for (int i = 0; i < minute; ++i) AutoHideTick();
  EXPECT_EQ(TaskbarRequests, 4);
  SetCursorPos(640, 0);
  AutoHideTick();
  EXPECT_TRUE(BarUi.shown);
  SetCursorPos(640, 400);
  AutoHideTick();
  EXPECT_FALSE(BarUi.shown);
  AskTaskbar = SHAppBarMessage;
  TaskbarRequests = 0;
  CloseBarWindow();
}

// While a card shows, and five times after a close, the bar re-checks its windows every 300 ms. The
// strip stays where "▶" scrolled it through those refreshes; only a change of the active window brings
// that window's tab into view.
TEST_F(WindowListTest, ArrowScrollOutlastsRechecksUntilAnotherWindowIsActive) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  BarUi.shown = true;
  std::vector<HWND> windows = OpenApps(L"W", 20, 100);
  Script.foreground = windows[0];
  RefreshWindowList(true);
  ASSERT_EQ(Rows.size(), 20u);
  ASSERT_EQ(BarUi.activeRow, 0);
  ASSERT_EQ(BarUi.scrollOffset, 0);
  auto clickAt = [](int x) {
    SendMessageW(BarWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 16));
    SendMessageW(BarWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, 16));
  };
  auto recheck = [](int refreshes) {
    RefreshesWanted = Activation.counter + refreshes;
    ScheduleWindowRecheck();
    return WaitUntilPumped([] { return Activation.counter >= RefreshesWanted; }, 20000);
  };
  clickAt(1260);  // "▶"
  clickAt(1260);
  const int scrolled = BarUi.scrollOffset;
  ASSERT_GT(scrolled, 0);
  ASSERT_TRUE(recheck(5));
  EXPECT_EQ(BarUi.scrollOffset, scrolled);
  clickAt(1260);
  EXPECT_GT(BarUi.scrollOffset, scrolled);

  // The last window comes to the front: its tab, at the far end, is brought into view; then the first.
  Script.foreground = windows[19];
  ASSERT_TRUE(recheck(1));
  EXPECT_EQ(BarUi.activeRow, 19);
  const int end = BarUi.scrollOffset;
  Script.foreground = windows[0];
  ASSERT_TRUE(recheck(1));
  EXPECT_EQ(BarUi.activeRow, 0);
  EXPECT_EQ(BarUi.scrollOffset, 0);
  EXPECT_GT(end, scrolled);
  CloseBarWindow();
}

// A window of another thread that, asked for its icon, sends the bar a display change first.
HWND InterruptingWindow = nullptr;
std::atomic<bool> Interrupting{false};

LRESULT CALLBACK InterruptingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETICON && Interrupting.exchange(false)) SendMessageW(BarWindow, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI InterruptingThread(LPVOID ready) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = InterruptingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"InterruptingTabWindow";
  RegisterClassW(&wc);
  InterruptingWindow = CreateWindowExW(0, wc.lpszClassName, L"I1", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80,
                                       nullptr, nullptr, wc.hInstance, nullptr);
  SetEvent(static_cast<HANDLE>(ready));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// The real icon query handles no message sent to the bar while it waits: the display change runs after
// the refresh, from the message loop.
TEST_F(WindowListTest, IconQueriesLeaveMessagesSentMeanwhileForLater) {
  OpenBarWindow();
  ASSERT_TRUE(BarWindow);
  BarUi.shown = true;
  Query.askWindowIcon = RealWindowQueries().askWindowIcon;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, InterruptingThread, ready, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
  Script.zOrder.push_back(InterruptingWindow);
  Script.pid[InterruptingWindow] = 60;
  Bar.barWidth = 1;  // PositionBar of the display change sets the monitor's width
  Interrupting = true;
  RefreshWindowList(true);
  EXPECT_EQ(Titles(), L"I1;");
  EXPECT_EQ(Bar.barWidth, 1);
  EXPECT_FALSE(BarUi.refreshPending);
  EXPECT_TRUE(WaitUntilPumped([] { return Bar.barWidth == 1280; }, 3000));
  PostMessageW(InterruptingWindow, WM_CLOSE, 0, 0);
  Script.zOrder.pop_back();
  WaitUntilPumped([] { return false; }, 100);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  CloseHandle(thread);
  CloseHandle(ready);
  CloseBarWindow();
}

}  // namespace
