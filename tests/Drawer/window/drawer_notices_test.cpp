// The window procedure's notices: heap records are adopted only when issued, and the foreground
// hook's procedure posts its notice only for another window's foreground event.
#include <windows.h>

#include <gtest/gtest.h>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/posted_records.h"
#include "tests/Drawer/window/drawer_test_window.h"

namespace {

// Sends notices to the real window procedure, or calls the foreground hook's procedure directly,
// and judges the outcome by the count of freed records, the records still outstanding and the
// items' generation. The fixture gives each test a new window, and issued records carry a release
// callback that raises `released`. SendMessageW returns only after the procedure has run, so its
// effect can be checked on the next line, while posted messages wait in the thread's queue until
// something takes them out.
int released = 0;

// Pumps messages until `done` holds, at most `ms`.
template <typename Pump, typename Done>
bool WaitUntilPumped(Pump pump, Done done, DWORD ms) {
  DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when GetTickCount wraps around to zero.
    if (GetTickCount() - start >= ms) return false;
    pump();
    Sleep(10);
  }
  return true;
}
// Release callback of the int records: `p` must come from `new int`, since it is deleted as one.
void Release(void* p) {
  ++released;
  delete static_cast<int*>(p);
}

class DrawerNotices : public ::testing::Test {
 protected:
  void SetUp() override {
    NewDrawerTestWindow(L"DrawerNoticesTest");
    ApplyDpiMetrics(96);
    // The counter is shared by the whole program, so a count from an earlier test would spoil the
    // expected numbers.
    released = 0;
  }
  void TearDown() override {
    // A test may end with records outstanding, as the first one does with two; the next test
    // counts from none.
    FreeAllPostedRecords();
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    MSG msg;
    // The queue belongs to the thread and outlives the window, so leftovers would reach the next
    // test.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // Takes the notice out as it looks, so each call answers only for the events since the last one.
  bool ForegroundNoticeQueued() {
    MSG msg;
    return PeekMessageW(&msg, MainWindow, WM_APP_FOREGROUND_CHANGED, WM_APP_FOREGROUND_CHANGED, PM_REMOVE) != FALSE;
  }
};

TEST_F(DrawerNotices, RecordsAreAdoptedOnlyWhenIssued) {
  int foreign = 0;
  for (UINT message : {WM_APP_PREVIEW_READY, WM_APP_EXTRACT_BATCH, WM_APP_EXTRACT_DONE}) {
    SendMessageW(MainWindow, message, 0, reinterpret_cast<LPARAM>(&foreign));  // would crash if freed
    // A null record must be ignored as well.
    SendMessageW(MainWindow, message, 0, 0);
  }
  EXPECT_EQ(released, 0);

  IssuePostedRecord(kRecordPreviewResult, new int(1), Release);  // no peek asked for it: stale
  IssuePostedRecord(kRecordContentBatch, new int(2), Release);
  int* job = new int(3);
  IssuePostedRecord(kRecordContentJob, job, Release);
  EXPECT_EQ(OutstandingPostedRecords(), 3);
  // A record posted under another notice's kind stays outstanding.
  SendMessageW(MainWindow, WM_APP_EXTRACT_BATCH, 0, reinterpret_cast<LPARAM>(job));
  EXPECT_EQ(released, 0);
  SendMessageW(MainWindow, WM_APP_EXTRACT_DONE, 4, reinterpret_cast<LPARAM>(job));
  EXPECT_EQ(released, 1);
  // The preview result and the batch were issued but never sent, so 3 - 1 = 2 remain.
  EXPECT_EQ(OutstandingPostedRecords(), 2);
}

TEST_F(DrawerNotices, BatchesQueuedBehindTheFirstAreTakenInOnePass) {
  int* first = new int(1);
  // Issued but not queued: this one is sent below, once the other five and the stranger wait in
  // the queue.
  IssuePostedRecord(kRecordContentBatch, first, Release);
  for (int i = 0; i < 5; ++i) {
    int* more = new int(i);
    IssuePostedRecord(kRecordContentBatch, more, Release);
    PostMessageW(MainWindow, WM_APP_EXTRACT_BATCH, 0, reinterpret_cast<LPARAM>(more));
  }
  PostMessageW(MainWindow, WM_APP_EXTRACT_BATCH, 0, 987654);  // a stranger among them
  SendMessageW(MainWindow, WM_APP_EXTRACT_BATCH, 0, reinterpret_cast<LPARAM>(first));
  // The batch sent and the five queued behind it, 1 + 5 = 6, are all released within the one
  // SendMessageW.
  EXPECT_EQ(released, 6);
  MSG msg;
  // The stranger must be gone from the queue too, although it matches no issued record.
  EXPECT_FALSE(PeekMessageW(&msg, MainWindow, WM_APP_EXTRACT_BATCH, WM_APP_EXTRACT_BATCH, PM_NOREMOVE));
}

TEST_F(DrawerNotices, ForegroundEventsOfOtherWindowsPostTheNotice) {
  // The desktop serves as a valid window handle that is not MainWindow.
  HWND other = GetDesktopWindow();
  OnForegroundEvent(nullptr, EVENT_SYSTEM_FOREGROUND, other, 0, 0, 0, 0);
  EXPECT_TRUE(ForegroundNoticeQueued());
  OnForegroundEvent(nullptr, EVENT_SYSTEM_MINIMIZESTART, other, 0, 0, 0, 0);
  EXPECT_FALSE(ForegroundNoticeQueued());
  OnForegroundEvent(nullptr, EVENT_SYSTEM_FOREGROUND, MainWindow, 0, 0, 0, 0);
  EXPECT_FALSE(ForegroundNoticeQueued());
  OnForegroundEvent(nullptr, EVENT_SYSTEM_FOREGROUND, nullptr, 0, 0, 0, 0);
  EXPECT_FALSE(ForegroundNoticeQueued());
  MenuOpen = true;
  OnForegroundEvent(nullptr, EVENT_SYSTEM_FOREGROUND, other, 0, 0, 0, 0);
  // Put back at once, because the flag is global and would carry over into later tests.
  MenuOpen = false;
  EXPECT_FALSE(ForegroundNoticeQueued());
}

TEST_F(DrawerNotices, NoticesWithinTheQuietTimeGiveOneLaterRescan) {
  SendMessageW(MainWindow, WM_APP_DIR_CHANGED, 0, 0);  // acted on at once
  // Taken after the first notice's own rescan, so only later rescans count against it.
  uint64_t first = ItemsGeneration;
  for (int i = 0; i < 5; ++i) SendMessageW(MainWindow, WM_APP_DIR_CHANGED, 0, 0);
  EXPECT_EQ(ItemsGeneration, first);
  // The waiting thread also owns the window, so a delayed rescan can run only if the wait
  // dispatches messages.
  auto pump = [] {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  };
  EXPECT_TRUE(WaitUntilPumped(pump, [&] { return ItemsGeneration != first; }, 5000));
  DWORD settled = GetTickCount();
  while (GetTickCount() - settled < 700) {  // a second rescan would come within the next window
    pump();
    Sleep(10);
  }
  // Exactly one more: the five held-back notices were merged, neither lost nor rescanned one by
  // one.
  EXPECT_EQ(ItemsGeneration, first + 1);
}

TEST_F(DrawerNotices, AFinishedDropRescansOnlyForAnIssuedRecordThatCopied) {
  // These records are of another type, so the int callback above cannot delete them.
  auto release = [](void* p) {
    ++released;
    delete static_cast<DropDoneRecord*>(p);
  };
  DropDoneRecord foreign;
  // A count above zero makes a wrongly accepted record show as a rescan.
  foreign.counts.copied = 3;
  uint64_t before = ItemsGeneration;
  SendMessageW(MainWindow, WM_APP_DROP_DONE, 0, reinterpret_cast<LPARAM>(&foreign));  // would crash if freed
  EXPECT_EQ(ItemsGeneration, before);
  auto* none = new DropDoneRecord;
  auto* some = new DropDoneRecord;
  some->counts.copied = 2;
  IssuePostedRecord(kRecordDropDone, none, release);
  IssuePostedRecord(kRecordDropDone, some, release);
  SendMessageW(MainWindow, WM_APP_EXTRACT_DONE, 0, reinterpret_cast<LPARAM>(some));  // another kind: stays
  SendMessageW(MainWindow, WM_APP_DROP_DONE, 0, reinterpret_cast<LPARAM>(none));
  EXPECT_EQ(ItemsGeneration, before);
  // Only `none` is freed: it copied nothing, yet its notice still uses it up, while `some`
  // survived the notice of the wrong kind.
  EXPECT_EQ(released, 1);
  SendMessageW(MainWindow, WM_APP_DROP_DONE, 0, reinterpret_cast<LPARAM>(some));
  EXPECT_NE(ItemsGeneration, before);
  EXPECT_EQ(released, 2);
  EXPECT_EQ(OutstandingPostedRecords(), 0);
}
}  // namespace
