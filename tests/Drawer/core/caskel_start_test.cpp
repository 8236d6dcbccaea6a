// The drawer program itself (its test build) under Wine: start, single instance, log, crash lines.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/Drawer/test_hook_ids.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

std::wstring CaskelExe() { return BinFolder() + L"\\testbin\\Caskel.exe"; }

std::wstring LogPath() {
  PWSTR roaming = nullptr;
  SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming);
  std::wstring path = std::wstring(roaming) + L"\\Caskel\\log.txt";
  CoTaskMemFree(roaming);
  return path;
}

HWND WaitForDrawerWindow(DWORD pid) { return WaitForVisibleWindow(L"CASKEL", pid, 20000); }

bool LogHas(const std::wstring& text) { return ReadUtf16File(LogPath()).find(text) != std::wstring::npos; }

// The drawer's mutex, owned by this test program: a drawer of an earlier test may still hold it for
// a moment after its window is gone.
HANDLE HoldDrawerMutex() {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Caskel.SingleInstance");
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    DWORD wait = WaitForSingleObject(mutex, 20000);
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
      CloseHandle(mutex);
      return nullptr;
    }
  }
  return mutex;
}

class CaskelStart : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAll(L"CASKEL");
    DeleteFileW(LogPath().c_str());
  }
  void TearDown() override { CloseAll(L"CASKEL"); }
};

TEST_F(CaskelStart, ShowsItsWindowAndLogsTheStart) {
  Process p = Start(CaskelExe());
  ASSERT_TRUE(p.handle);
  HWND window = WaitForDrawerWindow(p.pid);
  ASSERT_TRUE(window);

  wchar_t title[32] = {};
  GetWindowTextW(window, title, 31);
  EXPECT_STREQ(title, L"Caskel");
  LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  const LONG_PTR wanted = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
  EXPECT_EQ(ex & wanted, wanted);
  EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP, WS_POPUP);
  EXPECT_EQ(GetClassLongPtrW(window, GCL_STYLE) & CS_DBLCLKS, CS_DBLCLKS);

  RECT r, work;
  GetWindowRect(window, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(r.right, work.right);  // at the right edge of the work area

  EXPECT_TRUE(WaitUntil([&] { return LogHas(L"warm start "); }, 5000));
  std::wstring log = ReadUtf16File(LogPath());
  EXPECT_NE(log.find(L"] start pid=" + std::to_wstring(p.pid) + L"\r\n"), std::wstring::npos) << log;
  CloseHandle(p.handle);
}

TEST_F(CaskelStart, SecondStartReplacesTheFirst) {
  Process first = Start(CaskelExe());
  ASSERT_TRUE(WaitForDrawerWindow(first.pid));
  Process second = Start(CaskelExe());
  ASSERT_TRUE(second.handle);

  EXPECT_EQ(WaitForSingleObject(first.handle, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(WaitForDrawerWindow(second.pid));
  EXPECT_EQ(WindowsOfClass(L"CASKEL").size(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return LogHas(L"start pid=" + std::to_wstring(second.pid) + L" replaced\r\n"); }, 5000));
  EXPECT_TRUE(LogHas(L"WM_CLOSE received"));
  EXPECT_TRUE(LogHas(L"WM_DESTROY"));
  CloseHandle(first.handle);
  CloseHandle(second.handle);
}

// A replacing start greets with its first drawer open; with the pointer away all along, the drawer
// goes back in by itself.
TEST_F(CaskelStart, TheGreetingGoesBackInWithThePointerAway) {
  SetCursorPos(100, 100);
  Process first = Start(CaskelExe());
  ASSERT_TRUE(WaitForDrawerWindow(first.pid));
  Process second = Start(CaskelExe());
  HWND window = WaitForDrawerWindow(second.pid);
  ASSERT_TRUE(window);
  auto state = [&] {
    DWORD_PTR v = 0;
    return SendMessageTimeoutW(window, kTestHookPanelState, 0, 0, SMTO_BLOCK, 3000, &v) ? v : 0;
  };
  const DWORD_PTR drawerIn = 1u << 10, drawerOut = 1u << 14;
  EXPECT_TRUE(WaitUntil([&] { return (state() & drawerIn) != 0 || LogHas(L"retract by leave"); }, 20000));
  EXPECT_TRUE(WaitUntil([&] { return LogHas(L"retract by leave") && (state() & drawerOut) != 0; }, 30000))
      << ReadUtf16File(LogPath());
  CloseHandle(first.handle);
  CloseHandle(second.handle);
}

TEST_F(CaskelStart, FiveStartsAtOnceLeaveOneDrawer) {
  std::vector<Process> left = StartAtOnce(CaskelExe(), 5, 60000);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(WaitForDrawerWindow(left[0].pid));
  EXPECT_EQ(WindowsOfClass(L"CASKEL").size(), 1u);
  CloseHandle(left[0].handle);
}

TEST_F(CaskelStart, AHolderWithoutAWindowDoesNotStopTheStart) {
  // Another program holds the mutex and never shows a drawer window: the start waits for one, then goes
  // on and says so. A later start replaces that drawer although the mutex stays held.
  Process holder = StartMutexHolder(L"Caskel.SingleInstance");
  ASSERT_TRUE(holder.handle);
  Process first = Start(CaskelExe());
  ASSERT_TRUE(WaitForDrawerWindow(first.pid));
  EXPECT_TRUE(WaitUntil([&] { return LogHas(L"start pid=" + std::to_wstring(first.pid) + L" replaced\r\n"); }, 5000));
  EXPECT_TRUE(LogHas(L"] pid=" + std::to_wstring(first.pid) + L" goes on: instance mutex held without a window\r\n"))
      << ReadUtf16File(LogPath());

  Process second = Start(CaskelExe());
  EXPECT_EQ(WaitForSingleObject(first.handle, 10000), WAIT_OBJECT_0);
  ASSERT_TRUE(WaitForDrawerWindow(second.pid));
  EXPECT_EQ(WindowsOfClass(L"CASKEL").size(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return LogHas(L"start pid=" + std::to_wstring(second.pid) + L" replaced\r\n"); }, 5000));
  EXPECT_TRUE(LogHas(L"] pid=" + std::to_wstring(second.pid) + L" goes on: instance mutex held without a window\r\n"));
  TerminateProcess(holder.handle, 0);
  WaitForSingleObject(holder.handle, 5000);
  CloseHandle(holder.handle);
  CloseHandle(first.handle);
  CloseHandle(second.handle);
}

// Starts made together beside a holder without a window: exactly one of them goes on and shows a drawer.
TEST_F(CaskelStart, StartsMadeTogetherBesideAHolderWithoutAWindowLeaveOneDrawer) {
  EXPECT_EQ(StartsTogetherBesideAHolder(CaskelExe(), L"Caskel.SingleInstance", L"CASKEL"), "");
}

// A process without a window holding both the mutex and the guard of the starts that go on without it:
// each start gives up after its bounded waits and says so; none shows a drawer beside the others.
TEST_F(CaskelStart, StartsBesideAHolderOfMutexAndGuardGiveUpAndSaySo) {
  Process holder = StartMutexHolder(L"Caskel.SingleInstance Caskel.SingleInstance.Unowned");
  ASSERT_TRUE(holder.handle);
  std::vector<Process> starts;
  for (int i = 0; i < 5; ++i) starts.push_back(Start(CaskelExe()));
  for (const Process& p : starts) {
    ASSERT_TRUE(p.handle);
    EXPECT_EQ(WaitForSingleObject(p.handle, 90000), WAIT_OBJECT_0) << "pid=" << p.pid;
  }
  EXPECT_EQ(WindowsOfClass(L"CASKEL").size(), 0u);
  std::wstring log = ReadUtf16File(LogPath());
  for (const Process& p : starts) {
    EXPECT_NE(log.find(L"] pid=" + std::to_wstring(p.pid) + L" ends: instance mutex and guard held without a window\r\n"),
              std::wstring::npos)
        << p.pid;
    TerminateProcess(p.handle, 1);
    CloseHandle(p.handle);
  }
  EXPECT_EQ(log.find(L"start pid="), std::wstring::npos);
  TerminateProcess(holder.handle, 0);
  WaitForSingleObject(holder.handle, 5000);
  CloseHandle(holder.handle);
}

LRESULT CALLBACK IgnoresClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(CaskelStart, AnotherProgramHoldingTheWindowIsLeftAloneAndLogged) {
  // This test program, not a drawer, holds the mutex and a "CASKEL" window that ignores WM_CLOSE.
  HANDLE mutex = HoldDrawerMutex();
  ASSERT_TRUE(mutex);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = IgnoresClose;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CASKEL";
  RegisterClassW(&wc);
  HWND holder = CreateWindowExW(WS_EX_TOOLWINDOW, L"CASKEL", L"holder", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_TRUE(holder);

  EXPECT_EQ(RunToExit(CaskelExe(), L"", 20000), 0u);
  EXPECT_TRUE(IsWindow(holder));
  std::wstring log = ReadUtf16File(LogPath());
  EXPECT_NE(log.find(L"] replace skipped pid=" + std::to_wstring(GetCurrentProcessId()) + L" not Caskel.exe\r\n"),
            std::wstring::npos)
      << log;
  EXPECT_EQ(log.find(L"start pid="), std::wstring::npos);
  EXPECT_NE(log.find(L" ends: pid=" + std::to_wstring(GetCurrentProcessId()) + L" did not close\r\n"), std::wstring::npos)
      << log;

  DestroyWindow(holder);
  UnregisterClassW(L"CASKEL", wc.hInstance);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

TEST_F(CaskelStart, ACrashLeavesItsFaultAndReturnAddressesInTheLog) {
  // A fault, a stack overflow on the window's thread and an allocation that cannot be met.
  const struct {
    UINT hook;
    const wchar_t* line;
  } cases[] = {
      {kTestHookCrash, L"CRASH code=0xC0000005 addr="},
      {kTestHookStackOverflow, L"CRASH code=0xC00000FD addr="},
      {kTestHookNoMemory, L"CRASH code=0xC0000017 addr="},
  };
  for (const auto& c : cases) {
    DeleteFileW(LogPath().c_str());
    Process p = Start(CaskelExe());
    HWND window = WaitForDrawerWindow(p.pid);
    ASSERT_TRUE(window);
    PostMessageW(window, c.hook, 0, 0);
    ASSERT_EQ(WaitForSingleObject(p.handle, 30000), WAIT_OBJECT_0) << c.line;
    std::wstring log = ReadUtf16File(LogPath());
    EXPECT_NE(log.find(c.line), std::wstring::npos) << log;
    EXPECT_NE(log.find(L" rva=0x"), std::wstring::npos);
    EXPECT_NE(log.find(L"]   bt00 rva=0x"), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"]   bt01 rva=0x"), std::wstring::npos) << log;
    EXPECT_EQ(log.find(L"  bt16 "), std::wstring::npos);  // at most 16 frames
    CloseHandle(p.handle);
  }
}

}  // namespace
