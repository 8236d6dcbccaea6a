// Window snapshots in the real process: only issued captures are adopted, captures are scaled down, and
// black captures are never stored.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_state.h"

namespace {

// Stands in for the bar's window procedure: it passes finished captures to OnSnapshotReady and
// leaves the rest to the default handling.
LRESULT CALLBACK TestBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_BAR_SNAPSHOT_READY) {
    OnSnapshotReady(wParam, lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Handles what other threads send to this one (activation notices reach every thread's windows).
void PumpFor(const std::function<bool()>& done) {
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Wakes after at most 5 ms even without a message, because the flags that done reads are set
    // by another thread without waking this one.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Windows of another thread that pumps messages, as another application's windows would.
struct WindowThread {
  // Each Open needs a Close before the object goes away: destroying a std::thread that is still
  // joinable ends the process.
  std::thread thread;
  std::vector<HWND> windows;
  DWORD threadId = 0;
  std::atomic<bool> ready{false};
  std::atomic<bool> ended{false};

  void Open(int count, int width, int height) {
    thread = std::thread([this, count, width, height] {
      threadId = GetCurrentThreadId();
      for (int i = 0; i < count; ++i) {
        HWND w = CreateWindowExW(0, L"SnapshotTestWindow", L"Snapshot test", WS_POPUP | WS_VISIBLE, 10 + i, 40, width,
                                 height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        windows.push_back(w);
      }
      // Set last, so that once Open returns, windows and threadId are filled in and can be read
      // from the test's thread without a lock.
      ready = true;
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      // Only the thread that created a window can destroy it, so this happens here after WM_QUIT
      // ends the loop and not in Close.
      for (HWND w : windows) DestroyWindow(w);
      ended = true;
    });
    PumpFor([this] { return ready.load(); });
  }
  void Close() {
    // The post needs a message queue in the target thread; it has one by now, as its windows were
    // created before ready was set.
    PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    // Keeps handling messages until the windows are gone. A plain join would block this thread,
    // and the other one could then wait forever on a message it sends here.
    PumpFor([this] { return ended.load(); });
    thread.join();
  }
};

class SnapshotTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = CreateSolidBrush(0x3377CC);  // WM_PRINT erases with it: a picture to capture
    wc.lpszClassName = L"SnapshotTestWindow";
    RegisterClassW(&wc);
    WNDCLASSW bar = {};
    bar.lpfnWndProc = TestBarProc;
    bar.hInstance = GetModuleHandleW(nullptr);
    bar.lpszClassName = L"SnapshotTestBar";
    RegisterClassW(&bar);
  }
  // Each test starts from default settings, an empty window list and its own bar window, which
  // receives the capture messages.
  void SetUp() override {
    Bar = BarSettings();
    BarWindow = CreateWindowExW(0, L"SnapshotTestBar", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    WindowList.clear();
  }
  void TearDown() override {
    // Goes through a copy of the map, so the loop stays valid when dropping a snapshot removes its
    // entry.
    for (auto& entry : std::vector<std::pair<HWND, HBITMAP>>(Snapshots.begin(), Snapshots.end()))
      DropSnapshot(entry.first);
    WindowList.clear();
    DestroyWindow(BarWindow);
    BarWindow = nullptr;
  }
  // Lists windows by handle alone; the other fields of each entry keep their defaults.
  static void List(const std::vector<HWND>& windows) {
    for (HWND w : windows) {
      WindowEntry e;
      e.hwnd = ToHandle(w);
      WindowList.push_back(e);
    }
  }
  // Like PumpFor but with a time limit, so a capture that never arrives fails the test instead of
  // hanging it. The condition is checked before the clock, so one that already holds succeeds even
  // with a limit of 0.
  static bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    ULONGLONG end = GetTickCount64() + ms;
    while (!done()) {
      if (GetTickCount64() > end) return false;
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(5);
    }
    return true;
  }
  // A handle that is not a bitmap leaves the structure zeroed and gives 0 x 0.
  static SIZE BitmapSize(HBITMAP b) {
    BITMAP bm = {};
    GetObjectW(b, sizeof(bm), &bm);
    return {bm.bmWidth, bm.bmHeight};
  }
};

TEST_F(SnapshotTest, AdoptsIssuedCapturesOnlyAndScalesThemDown) {
  WindowThread apps;
  apps.Open(1, 1600, 400);
  HWND target = apps.windows[0];
  List({target});

  // A message from anyone that names a bitmap of ours adopts or frees nothing.
  HBITMAP ours = CreateBitmap(8, 8, 1, 32, nullptr);
  // The bar window belongs to this thread, so SendMessage runs TestBarProc before it returns and
  // the result can be checked at once. The second message carries 1, which is no bitmap handle of
  // the test's.
  SendMessageW(BarWindow, WM_BAR_SNAPSHOT_READY, reinterpret_cast<WPARAM>(target), reinterpret_cast<LPARAM>(ours));
  SendMessageW(BarWindow, WM_BAR_SNAPSHOT_READY, reinterpret_cast<WPARAM>(target), 1);
  EXPECT_EQ(Snapshots.count(target), 0u);
  // GetObjectType returns 0 for a deleted handle, so this shows that the bitmap was not freed.
  EXPECT_EQ(GetObjectType(ours), static_cast<DWORD>(OBJ_BITMAP));
  DeleteObject(ours);

  // An issued capture arrives and is stored: 1600 × 400 less 8 px on each side, longer side 768.
  StartSnapshot(target);
  ASSERT_TRUE(PumpUntil([&] { return Snapshots.count(target) == 1; }, 5000));
  SIZE size = BitmapSize(Snapshots[target]);
  EXPECT_EQ(size.cx, 768);
  // The captured part is 1584 x 384, so the height is 384 * 768 / 1584 = 186.18, rounded to 186.
  EXPECT_EQ(size.cy, static_cast<LONG>(384.0 * 768 / 1584 + 0.5));
  // Waits for the first capture's thread to end; otherwise it could still be counted in the check
  // after the second StartSnapshot.
  EXPECT_TRUE(PumpUntil([] { return RunningSnapshotThreads() == 0; }, 5000));

  // A window that is not listed gets no capture.
  WindowList.clear();
  StartSnapshot(target);
  EXPECT_EQ(RunningSnapshotThreads(), 0);
  apps.Close();
}

// Tries both ways to a capture: the direct call has to return null, and SnapshotWindows has to
// leave no entry in the map.
TEST_F(SnapshotTest, BlackWindowsAreNeverStored) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  // A stock brush belongs to the system and needs no deletion. With it the whole 100 x 60 window
  // is painted black.
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"SnapshotBlackWindow";
  RegisterClassW(&wc);
  HWND black = CreateWindowExW(0, L"SnapshotBlackWindow", L"black", WS_POPUP | WS_VISIBLE, 500, 500, 100, 60, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  // The window is listed so that a missing snapshot comes from its black picture and not from its
  // being unknown to the bar.
  List({black});
  HBITMAP capture = CaptureWindowBitmap(black);
  EXPECT_EQ(capture, nullptr);
  // Reached with a bitmap only when the expectation above has failed; the caller owns the capture
  // and frees it.
  if (capture) DeleteObject(capture);
  SnapshotWindows({black});
  EXPECT_EQ(Snapshots.count(black), 0u);
  DestroyWindow(black);
}

}  // namespace
