// The drop worker: drops are copied off the calling thread, one after another, their progress and
// results reach the window as notices and issued records, and a stop keeps what was copied.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/window/posted_records.h"
#include "tests/Drawer/core/drop_folders.h"

using namespace drawertest;

namespace {

std::atomic<int> holdAt{0};     // the hook waits once a drop has copied this many files
std::atomic<int> heldAfter{0};  // files copied when the hook began to wait

void Hold(int filesCopied) {
  if (holdAt <= 0 || filesCopied < holdAt) return;
  heldAfter = filesCopied;
  for (int i = 0; i < 3000 && holdAt > 0 && !DropCopiesStopping(); ++i) Sleep(10);
  holdAt = 0;
}

// The copy of a large file that waits after its first chunk until the stop is asked for, then goes on
// asking the drawer's own routine, which cancels it.
std::atomic<uint64_t> heldAtBytes{0};
struct HeldCopy {
  CopyGoOn goOn;
  void* context;
};
bool HoldAfterFirstChunk(uint64_t done, uint64_t total, void* context) {
  auto* held = static_cast<HeldCopy*>(context);
  if (done > 0 && heldAtBytes == 0 && total > (4u << 20)) {
    heldAtBytes = done;
    for (int i = 0; i < 3000 && !DropCopiesStopping(); ++i) Sleep(10);
  }
  return held->goOn(done, total, held->context);
}
BOOL CopyHeldAfterFirstChunk(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  HeldCopy held{goOn, context};
  return CopyFileInChunks(from, to, HoldAfterFirstChunk, &held);
}

int TemporaryNamesIn(const std::wstring& folder) {
  int n = 0;
  for (const WIN32_FIND_DATAW& fd : EntriesOf(folder)) n += IsCopyTemporaryName(fd.cFileName, wcslen(fd.cFileName));
  return n;
}

std::vector<LPARAM> doneRecords;
int progressNotices = 0;

LRESULT CALLBACK Notices(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP_DROP_PROGRESS) {
    ++progressNotices;
    TakeDropProgressNotice();
    return 0;
  }
  if (message == WM_APP_DROP_DONE) {
    doneRecords.push_back(lParam);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class DropWorkerTest : public DropFoldersTest {
 protected:
  void SetUp() override {
    DropFoldersTest::SetUp();
    for (int i = 0; i < 5; ++i) {
      sources_.push_back(from_ + L"\\f" + std::to_wstring(i) + L".txt");
      WriteBytes(sources_.back(), "file " + std::to_string(i));
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Notices;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DropWorkerTest";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    doneRecords.clear();
    progressNotices = 0;
    holdAt = 0;
    heldAfter = 0;
    DropFileCopiedHook = Hold;
  }
  void TearDown() override {
    holdAt = 0;
    EXPECT_TRUE(WaitForDropCopies(20000));
    DropFileCopiedHook = nullptr;
    DropFileCopy = CopyFileWithProgress;
    Pump();
    FreeAllPostedRecords();
    DestroyWindow(window_);
    DropFoldersTest::TearDown();
  }
  void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, window_, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // Pumps the window's notices until `count` drops have reported, at most 20 s.
  bool PumpUntilDone(size_t count) {
    for (int i = 0; i < 2000 && doneRecords.size() < count; ++i) {
      Pump();
      Sleep(10);
    }
    return doneRecords.size() >= count;
  }
  bool WaitHeld() {
    for (int i = 0; i < 2000 && heldAfter == 0; ++i) Sleep(10);
    return heldAfter != 0;
  }
  int FilesIn(const std::wstring& folder) {
    int n = 0;
    for (const WIN32_FIND_DATAW& fd : EntriesOf(folder)) n += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    return n;
  }
  std::vector<std::wstring> sources_;
  HWND window_ = nullptr;
};

TEST_F(DropWorkerTest, DropsAreCopiedOffTheCallerAndReportedAsIssuedRecords) {
  holdAt = 2;
  QueueDropCopy(window_, sources_, into_);
  QueueDropCopy(window_, {from_ + L"\\f0.txt"}, into_);
  // The caller is back while the first drop waits after its second file.
  ASSERT_TRUE(WaitHeld());
  DropCopyStatus held = CurrentDropCopy();
  EXPECT_TRUE(held.running);
  EXPECT_EQ(held.done, 1);  // sources handled; the hook runs before the second one counts
  EXPECT_EQ(held.total, 6);
  EXPECT_EQ(FilesIn(into_), 2);
  EXPECT_TRUE(doneRecords.empty());
  holdAt = 0;
  ASSERT_TRUE(PumpUntilDone(2));
  EXPECT_GT(progressNotices, 0);
  ASSERT_TRUE(WaitForDropCopies(20000));
  EXPECT_FALSE(CurrentDropCopy().running);
  EXPECT_EQ(FilesIn(into_), 6);
  EXPECT_EQ(ReadAllBytes(into_ + L"\\f0 (2).txt"), "file 0");  // the second drop came after the first
  std::vector<int> copied;
  for (LPARAM value : doneRecords) {
    AdoptedRecord record = AdoptPostedRecord(kRecordDropDone, value);
    ASSERT_NE(record.record, nullptr);
    auto* done = static_cast<DropDoneRecord*>(record.record);
    copied.push_back(done->counts.copied);
    EXPECT_EQ(done->target, into_);
    EXPECT_FALSE(done->counts.stopped);
    record.Free();
  }
  EXPECT_EQ(copied, (std::vector<int>{5, 1}));
  EXPECT_EQ(OutstandingPostedRecords(), 0);
}

// A stop ends the drop after the source in hand, which is taken back: a folder is whole or absent.
TEST_F(DropWorkerTest, AStopEndsAfterTheFileInHandAndKeepsWhatWasCopied) {
  std::wstring tree = from_ + L"\\tree";
  CreateDirectoryW(tree.c_str(), nullptr);
  for (int i = 0; i < 6; ++i) WriteBytes(tree + L"\\t" + std::to_wstring(i) + L".txt", "t");
  holdAt = 3;
  QueueDropCopy(window_, {sources_[0], tree, sources_[1]}, into_);
  QueueDropCopy(window_, {sources_[2]}, into_);
  ASSERT_TRUE(WaitHeld());
  EXPECT_TRUE(StopDropCopies(20000));
  EXPECT_EQ(FilesIn(into_), 1);
  EXPECT_FALSE(Exists(into_ + L"\\tree"));  // the partly copied folder went again
  EXPECT_EQ(TemporaryNamesIn(into_), 0);
  std::wstring log = Log();
  EXPECT_NE(log.find(L"drop copy stopped copied=1 of 3 files=1 into " + into_), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copy stopped: 1 drops not started"), std::wstring::npos);
  ASSERT_TRUE(PumpUntilDone(1));
  AdoptedRecord record = AdoptPostedRecord(kRecordDropDone, doneRecords[0]);
  ASSERT_NE(record.record, nullptr);
  EXPECT_TRUE(static_cast<DropDoneRecord*>(record.record)->counts.stopped);
  record.Free();
  // Once the worker is idle again, a new drop is copied.
  QueueDropCopy(window_, {sources_[4]}, into_);
  ASSERT_TRUE(PumpUntilDone(2));
  EXPECT_TRUE(FreePostedRecord(kRecordDropDone, doneRecords[1]));
  EXPECT_EQ(ReadAllBytes(into_ + L"\\f4.txt"), "file 4");
}

// Closing during a large copy: the file in hand is cancelled and what it wrote removed, what was copied
// whole stays, and the worker is done well before the exit's wait ends.
TEST_F(DropWorkerTest, AStopCancelsTheLargeFileInHandAndRemovesWhatItWrote) {
  std::wstring big = from_ + L"\\big.bin";
  WriteBytes(big, std::string(8 << 20, 'b'));
  std::wstring tree = from_ + L"\\tree";
  CreateDirectoryW(tree.c_str(), nullptr);
  WriteBytes(tree + L"\\a.txt", "a");
  WriteBytes(tree + L"\\huge.bin", std::string(6 << 20, 'h'));
  for (const std::wstring& inHand : {big, tree + L"\\huge.bin"}) {
    RemoveTree(into_);
    CreateDirectoryW(into_.c_str(), nullptr);
    DeleteFileW((folder_ + L"\\log.txt").c_str());
    heldAtBytes = 0;
    DropFileCopy = CopyHeldAfterFirstChunk;
    std::vector<std::wstring> sources = inHand == big ? std::vector<std::wstring>{sources_[0], big, sources_[1]}
                                                      : std::vector<std::wstring>{sources_[0], tree, sources_[1]};
    QueueDropCopy(window_, sources, into_);
    for (int i = 0; i < 2000 && heldAtBytes == 0; ++i) Sleep(10);
    ASSERT_NE(heldAtBytes.load(), 0u);
    // The first chunk is written, under a temporary name: the source's own is not there yet.
    std::wstring own = into_ + (inHand == big ? L"\\big.bin" : L"\\tree");
    EXPECT_FALSE(Exists(own));
    EXPECT_EQ(TemporaryNamesIn(into_), 1);
    EXPECT_TRUE(StopDropCopies(20000));
    EXPECT_FALSE(Exists(own));
    EXPECT_EQ(TemporaryNamesIn(into_), 0);
    EXPECT_EQ(ReadAllBytes(into_ + L"\\f0.txt"), "file 0");
    EXPECT_FALSE(Exists(into_ + L"\\f1.txt"));
    std::wstring log = Log();
    EXPECT_NE(log.find(L"drop copy stopped copied=1 of 3 "), std::wstring::npos) << log;
    ASSERT_TRUE(PumpUntilDone(doneRecords.size() + 1));
  }
}

}  // namespace
