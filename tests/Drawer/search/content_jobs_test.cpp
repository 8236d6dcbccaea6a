// Content jobs with a stand-in extractor: real worker threads, real posted messages to a window.
#include "Drawer/search/content_jobs.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/search/content_results.h"
#include "Drawer/search/content_search.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/posted_records.h"

namespace {

// The tests run content jobs with real worker threads but replace the extractor and the thread
// starter, so they can hold a file, make it fail or refuse a thread. Workers post their batches
// and the end of the job to a message window, and Receiver merges or finishes them on the test's
// own thread. Nothing posted is handled until Pump dispatches it, so a test can check the state
// between a start or cancel and its results. The globals below are shared by workers, Receiver and
// tests, and SetUp resets the counters and flags.
std::mutex TakenLock;
std::vector<std::wstring> Taken;  // paths in the order the extractor got them
HANDLE Gate = nullptr;            // when set, "big" files wait for it
HANDLE AtGate = nullptr;          // signalled when a worker waits at the gate
int ThreadsAllowed = 100;
int ThreadsAsked = 0;
bool Ended = false;

// The path decides the outcome, and the file's content is not read. The path is recorded before
// any wait or failure, so Taken also lists files that are held or fail. The lock is released
// before the gate, so a held worker does not block the others.
bool FakeExtract(const std::wstring& path, std::string& out, bool) {
  {
    std::lock_guard<std::mutex> hold(TakenLock);
    Taken.push_back(path);
  }
  if (Gate && path.find(L"big") != std::wstring::npos) {
    SetEvent(AtGate);
    WaitForSingleObject(Gate, 10000);
  }
  if (path.find(L"bad") != std::wstring::npos) return false;
  out = "words of " + std::to_string(path.size());
  return true;
}

HANDLE LimitedThreads(LPTHREAD_START_ROUTINE proc, void* argument) {
  // Refused starts are counted too, so ThreadsAsked tells how many workers the job wanted, not how
  // many ran.
  ++ThreadsAsked;
  if (ThreadsAsked > ThreadsAllowed) return nullptr;
  return kRealContentJobSeam.startThread(proc, argument);
}

LRESULT CALLBACK Receiver(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // Adopting turns the message's lParam back into its record, and a message without one merges
  // nothing. The end message sets Ended either way, including for a cancelled job.
  if (m == WM_APP_EXTRACT_BATCH) {
    AdoptedRecord batch = AdoptPostedRecord(kRecordContentBatch, lp);
    if (batch.record) MergeContentSearchBatch(batch);
    return 0;
  }
  if (m == WM_APP_EXTRACT_DONE) {
    AdoptedRecord job = AdoptPostedRecord(kRecordContentJob, lp);
    if (job.record) FinishContentJob(job, static_cast<uint32_t>(wp));
    Ended = true;
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

class ContentJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Receiver;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ContentJobsTest";
    RegisterClassW(&wc);
    // A message-only window is never shown but still receives posted messages. It belongs to the
    // test's thread, so Receiver runs there and not on a worker.
    window = CreateWindowW(L"ContentJobsTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder = std::wstring(temp) + L"content_jobs_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    SearchScope = folder;
    // The real functions are copied first and two of them replaced, so the rest of the job runs as
    // in the program. TearDown puts the real set back.
    ContentJobs = kRealContentJobSeam;
    ContentJobs.extract = FakeExtract;
    ContentJobs.startThread = LimitedThreads;
    Taken.clear();
    ThreadsAllowed = 100;
    ThreadsAsked = 0;
    Ended = false;
  }
  void TearDown() override {
    CancelContentSearch();
    // Records still on their way are taken in while the window exists, and before the gate handles
    // are closed.
    Pump(2000, [] { return OutstandingPostedRecords() == 0; });
    if (Gate) CloseHandle(Gate), Gate = nullptr;
    if (AtGate) CloseHandle(AtGate), AtGate = nullptr;
    for (const std::wstring& f : files) DeleteFileW(f.c_str());
    RemoveDirectoryW(folder.c_str());
    DestroyWindow(window);
    ContentJobs = kRealContentJobSeam;
  }
  // Creates a real file of the given size and remembers it for TearDown, which must delete the
  // files before the folder can be removed.
  std::wstring File(const std::wstring& name, size_t size) {
    std::wstring path = folder + L"\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string bytes(size, 'x');
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
    files.push_back(path);
    return path;
  }
  template <typename F>
  bool Pump(DWORD ms, F done) {
    DWORD start = GetTickCount();
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      // The condition is checked only after the queue is drained, and at least once even if ms is
      // 0. The unsigned subtraction stays right when the tick count wraps.
      if (done()) return true;
      if (GetTickCount() - start > ms) return false;
      // Waits for a message, but no longer than 20 ms, so that conditions which change without a
      // message are also noticed.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  HWND window = nullptr;
  std::wstring folder;
  std::vector<std::wstring> files;
};

TEST_F(ContentJobTest, WorkerCountAndOrder) {
  struct Case {
    size_t items;
    int workers;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {10, 4}, {5000, 4}};
  // One worker per item, up to four.
  for (const Case& c : cases) EXPECT_EQ(ContentWorkerCount(c.items), c.workers) << c.items;

  std::wstring pdf = File(L"a.pdf", 1024), txt = File(L"b.txt", 5 << 20), doc = File(L"c.doc", 10 << 10);
  // One worker (the others fail to start) takes the items in processing order.
  ThreadsAllowed = 1;
  // The expected order is doc, txt, pdf: the largest file comes in the middle and the smallest
  // last, so neither the order given nor the size alone produces it.
  StartContentIndexing(window, {pdf, txt, doc});
  EXPECT_EQ(ThreadsAsked, 3);
  // Holds even if the worker has already finished, since its end message waits in the queue until
  // Pump runs.
  EXPECT_TRUE(IsContentSearchRunning());
  ASSERT_TRUE(Pump(10000, [] { return Ended; }));
  EXPECT_EQ(Taken, (std::vector<std::wstring>{doc, txt, pdf}));
  EXPECT_FALSE(IsContentSearchRunning());
  EXPECT_EQ(ContentStore.paths.size(), 3u);
  EXPECT_TRUE(ContentProgress.done);
  EXPECT_EQ(ContentProgress.parsed, 3);
  EXPECT_EQ(ContentProgress.total, 3);
  // With a single worker the store follows the processing order, so the doc is first. Its text
  // starts with a line holding the file name.
  EXPECT_EQ(ContentStore.texts[0].substr(0, 6), "c.doc\n");
}

TEST_F(ContentJobTest, FailuresCountAndNoThreadEndsAtOnce) {
  std::vector<std::wstring> c;
  // The numbers 0, 3, 6 and 9 become "bad" files, which gives four failures and six stored texts.
  for (int i = 0; i < 10; ++i) c.push_back(File((i % 3 == 0 ? L"bad" : L"ok") + std::to_wstring(i) + L".txt", 10));
  StartContentIndexing(window, c);
  EXPECT_EQ(ThreadsAsked, 4);
  ASSERT_TRUE(Pump(10000, [] { return Ended; }));
  EXPECT_EQ(ContentProgress.failures, 4);
  EXPECT_EQ(ContentStore.paths.size(), 6u);
  EXPECT_EQ(OutstandingPostedRecords(), 0);

  // Ended must be cleared, or the next Pump would return at once on the first job's end. With
  // every start refused, the end message still has to arrive.
  Ended = false;
  ThreadsAllowed = 0;
  ThreadsAsked = 0;
  StartContentIndexing(window, c);
  ASSERT_TRUE(Pump(5000, [] { return Ended; }));
  EXPECT_TRUE(ContentProgress.done);
  EXPECT_FALSE(IsContentSearchRunning());
}

TEST_F(ContentJobTest, CancelMidFileDropsBatchAndFreesJob) {
  Gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  AtGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::wstring big = File(L"big.txt", 100);
  StartContentIndexing(window, {big});
  // Waiting for AtGate makes sure the worker is inside the extractor when the job is cancelled.
  // The gate is still closed after that, so the cancel cannot have waited for the file to finish.
  ASSERT_EQ(WaitForSingleObject(AtGate, 10000), WAIT_OBJECT_0);
  CancelContentSearch();
  EXPECT_FALSE(IsContentSearchRunning());
  SetEvent(Gate);
  ASSERT_TRUE(Pump(10000, [] { return Ended && OutstandingPostedRecords() == 0; }));
  EXPECT_TRUE(ContentStore.paths.empty());
  EXPECT_FALSE(ContentProgress.done);  // the end of a cancelled job only frees it
}

TEST_F(ContentJobTest, LateBatchesOfOldJobRejected) {
  Gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  AtGate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::wstring big = File(L"big.txt", 100);
  std::wstring small = File(L"small.md", 10);
  StartContentIndexing(window, {big});
  // The old worker must be at the gate before Gate is cleared, or it could find no gate and run
  // through. It already waits on the handle itself, so clearing the variable does not release it.
  ASSERT_EQ(WaitForSingleObject(AtGate, 10000), WAIT_OBJECT_0);
  HANDLE oldGate = Gate;
  Gate = nullptr;  // the new job's files pass
  StartContentIndexing(window, {small});
  SetEvent(oldGate);
  // Restored so that TearDown closes the handle.
  Gate = oldGate;
  // Waiting until no record is outstanding means the old job's late batch has been handled too, so
  // the checks below would show it if it had been merged.
  ASSERT_TRUE(Pump(10000, [] { return ContentProgress.done && OutstandingPostedRecords() == 0; }));
  EXPECT_EQ(ContentStore.paths, std::vector<std::wstring>{small});
  EXPECT_EQ(ContentCandidates, std::vector<std::wstring>{small});
}

TEST_F(ContentJobTest, EmptyScopeStartsNothing) {
  std::wstring f = File(L"x.txt", 1);
  // SetUp gave the scope a folder; with it cleared, a valid candidate must not lead to a single
  // thread request.
  SearchScope.clear();
  StartContentIndexing(window, {f});
  EXPECT_FALSE(IsContentSearchRunning());
  EXPECT_EQ(ContentProgress.total, 0);
  EXPECT_EQ(ThreadsAsked, 0);
}

}  // namespace
