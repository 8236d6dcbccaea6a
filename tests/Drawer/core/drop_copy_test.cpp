// Copies of dropped files and folders into a drawer folder, against real folders of the test prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Drawer/core/action_errors.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_copy.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/core/file_system.h"
#include "Drawer/search/file_index.h"
#include "common/long_path.h"
#include "common/utf.h"
#include "tests/Drawer/core/drop_folders.h"

using namespace drawertest;

namespace {

// Bytes of the files below a folder.
uint64_t BytesUnder(const std::wstring& folder) {
  uint64_t bytes = 0;
  for (const WIN32_FIND_DATAW& fd : EntriesOf(folder)) {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      bytes += BytesUnder(folder + L"\\" + fd.cFileName);
    } else {
      bytes += (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    }
  }
  return bytes;
}

// A small disk: the files below `smallDiskFolder` may take `smallDiskBytes`; a copy that would pass that
// fails with ERROR_DISK_FULL after writing what it had begun.
std::wstring smallDiskFolder;
uint64_t smallDiskBytes = 0;

struct DiskLeft {
  uint64_t bytes;
  bool full;
};

bool UntilFull(uint64_t done, uint64_t, void* context) {
  auto* left = static_cast<DiskLeft*>(context);
  left->full = done >= left->bytes;
  return !left->full;
}

BOOL CopyOntoSmallDisk(const wchar_t* from, const wchar_t* to, CopyGoOn, void*) {
  uint64_t used = BytesUnder(smallDiskFolder);
  DiskLeft left{smallDiskBytes > used ? smallDiskBytes - used : 0, false};
  BOOL ok = CopyFileInChunks(from, to, UntilFull, &left);
  if (!ok && left.full) SetLastError(ERROR_DISK_FULL);
  return ok;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }
std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// Another program takes the destination's name while the first copy runs.
BOOL NameTakenFirst(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  static int calls = 0;
  if (calls++ == 0) WriteBytes(FolderOf(to) + L"\\a.txt", "theirs");
  return CopyFileInChunks(from, to, goOn, context);
}

// What each file's copy was written as, and whether its own name was already there meanwhile.
std::vector<std::wstring> copiedAs;
std::wstring ownName;
bool ownNameSeen = false;
std::wstring recordPath;
std::string recordDuringCopy;
BOOL CopyNotingNames(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  copiedAs.push_back(NameOf(to));
  recordDuringCopy = ReadAllBytes(recordPath);
  BOOL ok = CopyFileInChunks(from, to, goOn, context);
  if (!ownName.empty() && Exists(ownName)) ownNameSeen = true;
  return ok;
}

// The source changes under a folder copy before its fourth file: the file copied first is rewritten
// and the fourth removed, so that its copy fails.
std::wstring firstSource;
BOOL SourceChangesAtFourth(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  static int calls = 0;
  if (++calls == 1) firstSource = from;
  if (calls == 4) {
    WriteBytes(firstSource, "rewritten meanwhile");
    DeleteFileW(from);
  }
  return CopyFileInChunks(from, to, goOn, context);
}

// The source changes after the first MiB of its copy was read.
std::wstring changingSource;
void (*changeSource)(const std::wstring& path) = nullptr;
bool ChangeAfterFirstChunk(uint64_t done, uint64_t, void*) {
  if (done > 0 && changeSource) {
    changeSource(changingSource);
    changeSource = nullptr;
  }
  return true;
}
BOOL CopyWhileTheSourceChanges(const wchar_t* from, const wchar_t* to, CopyGoOn, void*) {
  return CopyFileInChunks(from, to, ChangeAfterFirstChunk, nullptr);
}
void WriteAt(const std::wstring& path, uint64_t at, const std::string& bytes, bool cut) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(at);
  SetFilePointerEx(h, to, nullptr, FILE_BEGIN);
  DWORD written = 0;
  if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  if (cut) SetEndOfFile(h);
  // A write time of its own, so that the change shows whatever the clock's step.
  FILETIME later = {0x11111111, 0x01E00000};
  SetFileTime(h, nullptr, nullptr, &later);
  CloseHandle(h);
}

// The rename that names a whole copy fails `renameFailures` times with `renameError`, then goes through.
int renameFailures = 0, renameCalls = 0;
DWORD renameError = ERROR_SHARING_VIOLATION;
BOOL RenameBlocked(const std::wstring& from, const std::wstring& to) {
  if (renameCalls++ < renameFailures) {
    SetLastError(renameError);
    return FALSE;
  }
  return MovePathNoReplace(from, to);
}

void SetTimes(const std::wstring& path, FILETIME written) {
  HANDLE h = CreateFileW(ExactPathForm(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  SetFileTime(h, &written, nullptr, &written);
  CloseHandle(h);
}

WIN32_FILE_ATTRIBUTE_DATA AttributesOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(ExactPathForm(path).c_str(), GetFileExInfoStandard, &data);
  return data;
}

class DropCopyTest : public DropFoldersTest {
 protected:
  void SetUp() override {
    DropFoldersTest::SetUp();
    recordPath = folder_ + L"\\copies.txt";
  }
  void TearDown() override {
    DropFileCopy = CopyFileWithProgress;
    DropRename = MovePathNoReplace;
    DropRenameWaitMs = 100;
    renameFailures = renameCalls = 0;
    recordDuringCopy.clear();
    copiedAs.clear();
    ownName.clear();
    ownNameSeen = false;
    DropFoldersTest::TearDown();
  }
  // Names in a folder, sorted.
  std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> out;
    for (const WIN32_FIND_DATAW& fd : EntriesOf(ExactPathForm(folder))) out.push_back(fd.cFileName);
    std::sort(out.begin(), out.end());
    return out;
  }
};

// A drawer folder that is the dropped folder or lies inside it: the copy would nest into itself.
TEST_F(DropCopyTest, AFolderHoldingTheTargetIsRefusedWhole) {
  std::wstring drop = folder_ + L"\\droproot", inbox = drop + L"\\Inbox";
  CreateDirectoryW(drop.c_str(), nullptr);
  CreateDirectoryW(inbox.c_str(), nullptr);
  WriteBytes(drop + L"\\a.txt", "a");
  WriteBytes(from_ + L"\\b.txt", "b");
  struct Case {
    std::vector<std::wstring> sources;
    std::wstring target;
  } cases[] = {
      {{drop}, drop},
      {{from_ + L"\\b.txt", drop}, inbox},
      {{folder_ + L"\\DROPROOT\\"}, inbox},
      {{drop + L"\\Inbox\\..\\"}, inbox + L"\\"},
      {{folder_}, inbox},
  };
  for (const Case& c : cases) {
    DropCopyCounts counts = CopyDroppedFiles(c.sources, c.target);
    EXPECT_TRUE(counts.refused) << c.target;
    EXPECT_EQ(counts.copied, 0);
    EXPECT_EQ(Names(drop), (std::vector<std::wstring>{L"Inbox", L"a.txt"}));
    EXPECT_TRUE(Names(inbox).empty()) << c.target;
  }
  EXPECT_NE(Log().find(L"drop refused target=" + inbox + L" lies in " + drop), std::wstring::npos);
  // A folder beside the target, or whose name only starts like it, is copied.
  std::wstring beside = folder_ + L"\\droproot2";
  CreateDirectoryW(beside.c_str(), nullptr);
  WriteBytes(beside + L"\\c.txt", "c");
  DropCopyCounts counts = CopyDroppedFiles({beside, from_ + L"\\b.txt"}, inbox);
  EXPECT_FALSE(counts.refused);
  EXPECT_EQ(counts.copied, 2);
  EXPECT_EQ(ReadAllBytes(inbox + L"\\droproot2\\c.txt"), "c");
}

// Another file already holds the name in the destination folder, as a name differing only in case does.
BOOL CaseTwinTaken(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  if (NameOf(from) == L"CASE.txt") {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  return CopyFileInChunks(from, to, goOn, context);
}

// Names inside a folder that cannot be copied (one held sharing nothing, one whose name another file
// holds) are skipped and named, with their errors; the rest of the folder is copied and nothing it
// found there is touched. A source that cannot be copied at all is named by itself.
TEST_F(DropCopyTest, NamesThatCannotBeCopiedAreSkippedAndNamed) {
  std::wstring src = from_ + L"\\sub";
  CreateDirectoryW(src.c_str(), nullptr);
  CreateDirectoryW((src + L"\\deep").c_str(), nullptr);
  for (const wchar_t* name : {L"\\a.txt", L"\\CASE.txt", L"\\deep\\d.txt", L"\\deep\\e.txt"}) WriteBytes(src + name, "x");
  WriteBytes(src + L"\\deep\\locked.txt", "locked");
  CreateDirectoryW((into_ + L"\\sub").c_str(), nullptr);
  WriteBytes(into_ + L"\\sub\\old.txt", "old");
  WriteBytes(from_ + L"\\held.txt", "held");
  WriteBytes(from_ + L"\\trail space .txt", "new");
  WriteBytes(into_ + L"\\trail space .txt", "old");
  HANDLE lock = CreateFileW((src + L"\\deep\\locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE held = CreateFileW((from_ + L"\\held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  DropFileCopy = CaseTwinTaken;
  DropCopyCounts counts = CopyDroppedFiles({src, from_ + L"\\held.txt", from_ + L"\\trail space .txt"}, into_);
  CloseHandle(lock);
  CloseHandle(held);
  EXPECT_EQ(counts.copied, 2);
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"sub", L"sub (2)", L"trail space (2).txt", L"trail space .txt"}));
  EXPECT_EQ(Names(into_ + L"\\sub"), (std::vector<std::wstring>{L"old.txt"}));  // what was there stays
  EXPECT_EQ(Names(into_ + L"\\sub (2)"), (std::vector<std::wstring>{L"a.txt", L"deep"}));
  EXPECT_EQ(Names(into_ + L"\\sub (2)\\deep"), (std::vector<std::wstring>{L"d.txt", L"e.txt"}));
  EXPECT_EQ(ReadAllBytes(into_ + L"\\trail space (2).txt"), "new");
  std::vector<std::pair<std::wstring, uint32_t>> failed;
  for (const DropFailure& f : counts.failures) failed.emplace_back(f.name, f.error);
  std::sort(failed.begin(), failed.end());
  EXPECT_EQ(failed, (std::vector<std::pair<std::wstring, uint32_t>>{
                        {L"held.txt", ERROR_SHARING_VIOLATION},
                        {L"sub\\CASE.txt", ERROR_FILE_EXISTS},
                        {L"sub\\deep\\locked.txt", ERROR_SHARING_VIOLATION}}));
  EXPECT_EQ(counts.failedNames, 3);
  std::wstring log = Log();
  EXPECT_NE(log.find(L"drop copy skipped err=32 name=sub\\deep\\locked.txt\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copy skipped err=80 name=sub\\CASE.txt\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copy failed err=32 copied=0 path=" + from_ + L"\\held.txt\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copied=2 of 3 into " + into_), std::wstring::npos);
}

// More names than are kept: all are counted, the first kept by name.
TEST_F(DropCopyTest, FailuresBeyondTheKeptOnesAreCounted) {
  std::wstring src = from_ + L"\\many";
  CreateDirectoryW(src.c_str(), nullptr);
  std::vector<HANDLE> locks;
  for (int i = 0; i < kDropFailuresKept + 4; ++i) {
    std::wstring f = src + L"\\f" + std::to_wstring(i) + L".txt";
    WriteBytes(f, "x");
    locks.push_back(CreateFileW(f.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  }
  WriteBytes(src + L"\\ok.txt", "ok");
  DropCopyCounts counts = CopyDroppedFiles({src}, into_);
  for (HANDLE h : locks) CloseHandle(h);
  EXPECT_EQ(counts.copied, 1);
  EXPECT_EQ(counts.failedNames, kDropFailuresKept + 4);
  EXPECT_EQ(counts.failures.size(), static_cast<size_t>(kDropFailuresKept));
  EXPECT_EQ(Names(into_ + L"\\many"), (std::vector<std::wstring>{L"ok.txt"}));
}

// Dropping 1 MiB, 3 MiB and a folder of 5 x 400 KiB onto a disk with about 2 MiB free: the 3 MiB file
// and the folder fail part-way and leave nothing behind; what was there before stays as it was.
TEST_F(DropCopyTest, ACopyThatFailsPartWayLeavesNothingOfItsSource) {
  WriteBytes(from_ + L"\\big1.txt", std::string(1 << 20, '1'));
  WriteBytes(from_ + L"\\big2.txt", std::string(3 << 20, '2'));
  std::wstring folder = from_ + L"\\folder";
  CreateDirectoryW(folder.c_str(), nullptr);
  CreateDirectoryW((folder + L"\\sub").c_str(), nullptr);
  for (int i = 1; i <= 5; ++i) {
    WriteBytes(folder + (i == 5 ? L"\\sub\\part" : L"\\part") + std::to_wstring(i) + L".txt",
               std::string(400 << 10, 'p'));
  }
  CreateDirectoryW((into_ + L"\\folder").c_str(), nullptr);
  WriteBytes(into_ + L"\\folder\\old.txt", "old");
  WriteBytes(into_ + L"\\keep.txt", "keep");
  smallDiskFolder = into_;
  smallDiskBytes = (2 << 20) + (64 << 10);
  DropFileCopy = CopyOntoSmallDisk;
  DropCopyCounts counts = CopyDroppedFiles({from_ + L"\\big1.txt", from_ + L"\\big2.txt", folder}, into_);
  EXPECT_EQ(counts.copied, 1);
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"big1.txt", L"folder", L"keep.txt"}));
  EXPECT_EQ(Names(into_ + L"\\folder"), (std::vector<std::wstring>{L"old.txt"}));
  EXPECT_EQ(ReadAllBytes(into_ + L"\\big1.txt").size(), 1u << 20);
  // A full disk ends the folder's copy: it is named whole, not by the file it stopped at.
  ASSERT_EQ(counts.failures.size(), 2u);
  EXPECT_EQ(counts.failures[0].name, L"big2.txt");
  EXPECT_EQ(counts.failures[1].name, L"folder");
  EXPECT_EQ(counts.failures[1].error, static_cast<uint32_t>(ERROR_DISK_FULL));
  EXPECT_EQ(counts.failedNames, 2);
  EXPECT_EQ(ReadAllBytes(into_ + L"\\keep.txt"), "keep");
  std::wstring log = Log();
  EXPECT_NE(log.find(L"drop copy failed err=112 copied=0 path=" + from_ + L"\\big2.txt\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copy failed err=112 copied=2 path=" + folder + L"\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copied=1 of 3 into " + into_), std::wstring::npos) << log;
}

// A destination name that another program takes just before the copy is left to it; the copy takes the
// next free name. A source gone before its copy is logged by name.
TEST_F(DropCopyTest, ANameTakenMeanwhileAndAMissingSourceAreLeftAlone) {
  WriteBytes(from_ + L"\\a.txt", "ours");
  DropFileCopy = NameTakenFirst;
  std::wstring gone = from_ + L"\\gone.txt";
  DropCopyCounts counts = CopyDroppedFiles({gone, from_ + L"\\a.txt"}, into_);
  EXPECT_EQ(counts.copied, 1);
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"a (2).txt", L"a.txt"}));
  EXPECT_EQ(ReadAllBytes(into_ + L"\\a.txt"), "theirs");
  EXPECT_EQ(ReadAllBytes(into_ + L"\\a (2).txt"), "ours");
  std::wstring log = Log();
  EXPECT_NE(log.find(L"drop source missing err=2 path=" + gone + L"\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copied=1 of 2 into " + into_), std::wstring::npos) << log;
}

bool CancelAtTwoMebibytes(uint64_t done, uint64_t total, void* asked) {
  EXPECT_EQ(total, 5u << 20);
  ++*static_cast<int*>(asked);
  return done < (2u << 20);
}

// The copy of one file: bytes, last-write time and attributes; a cancel between chunks; never over a file.
TEST_F(DropCopyTest, CopyFileInChunksCopiesWholeCancelsAndNeverOverwrites) {
  std::string bytes(5 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 / 3);
  std::wstring from = from_ + L"\\five.bin", to = into_ + L"\\five.bin";
  WriteBytes(from, bytes);
  HANDLE h = CreateFileW(from.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME written = {0x12345678, 0x01D00000};
  SetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_READONLY);
  int asked = 0;
  ASSERT_TRUE(CopyFileInChunks(from.c_str(), to.c_str(), nullptr, nullptr));
  EXPECT_TRUE(ReadAllBytes(to) == bytes);
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &data);
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, written.dwLowDateTime);
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, written.dwHighDateTime);
  EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_FALSE(CopyFileInChunks(from.c_str(), to.c_str(), nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_TRUE(ReadAllBytes(to) == bytes);

  std::wstring cut = into_ + L"\\cut.bin";
  EXPECT_FALSE(CopyFileInChunks(from.c_str(), cut.c_str(), CancelAtTwoMebibytes, &asked));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REQUEST_ABORTED));
  EXPECT_EQ(asked, 3);  // before each chunk: at 0, 1 and 2 MiB
  EXPECT_EQ(ReadAllBytes(cut).size(), 2u << 20);  // what was written stays for the caller to remove
  SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Each file is written under a temporary name beside its destination, named on the record beside
// drawers.ini while it is in hand, and takes its own name only when whole; the drawer's scan does not
// list the temporary name. The next start removes what the record names, files and folders alike, from
// any folder, and nothing else: a user's own files under such names stay.
TEST_F(DropCopyTest, CopiesAreWrittenUnderTemporaryNamesThatTheNextStartRemoves) {
  WriteBytes(from_ + L"\\a.txt", "a");
  DropFileCopy = CopyNotingNames;
  ownName = into_ + L"\\a.txt";
  EXPECT_EQ(CopyDroppedFiles({from_ + L"\\a.txt"}, into_).copied, 1);
  ASSERT_EQ(copiedAs.size(), 1u);
  EXPECT_TRUE(IsCopyTemporaryName(copiedAs[0].c_str(), copiedAs[0].size())) << copiedAs[0];
  EXPECT_EQ(recordDuringCopy, WideToUtf8(into_ + L"\\" + copiedAs[0]) + "\r\n");
  EXPECT_EQ(ReadAllBytes(recordPath), "");  // cleared once it took its name
  EXPECT_FALSE(ownNameSeen);
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"a.txt"}));
  EXPECT_EQ(ReadAllBytes(into_ + L"\\a.txt"), "a");

  std::wstring old = folder_ + L"\\old drawer";
  CreateDirectoryW(old.c_str(), nullptr);
  std::wstring leftFile = into_ + L"\\" + CopyTemporaryName(4242, 1);
  std::wstring leftFolder = into_ + L"\\" + CopyTemporaryName(4242, 2);
  std::wstring leftInOld = old + L"\\" + CopyTemporaryName(4242, 3);
  WriteBytes(leftFile, "cut");
  WriteBytes(leftInOld, "cut in the drawer folder of before");
  CreateDirectoryW(leftFolder.c_str(), nullptr);
  CreateDirectoryW((leftFolder + L"\\sub").c_str(), nullptr);
  WriteBytes(leftFolder + L"\\sub\\x.txt", "x");
  SetFileAttributesW((leftFolder + L"\\sub\\x.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  // The user's own, under the same kind of names, on no record.
  std::wstring userFile = into_ + L"\\" + CopyTemporaryName(1234, 1), userFolder = into_ + L"\\" + CopyTemporaryName(99, 7);
  WriteBytes(userFile, "mine");
  CreateDirectoryW(userFolder.c_str(), nullptr);
  WriteBytes(userFolder + L"\\one.txt", "1");
  WriteBytes(userFolder + L"\\two.txt", "2");
  WriteBytes(into_ + L"\\.caskel-copy-notes.part", "not ours");
  WriteBytes(recordPath, WideToUtf8(leftFile + L"\r\n" + leftFolder + L"\r\n" + leftInOld + L"\r\n" + into_ +
                                    L"\\" + CopyTemporaryName(4242, 9) + L"\r\n"));
  AllItems.clear();
  ScanFolderItems(into_);
  ASSERT_EQ(AllItems.size(), 1u);  // only a.txt: the temporary names are not listed
  EXPECT_EQ(AllItems[0].name, L"a.txt");
  AllItems.clear();
  RemoveCopyLeftovers();
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{CopyTemporaryName(1234, 1), CopyTemporaryName(99, 7),
                                                      L".caskel-copy-notes.part", L"a.txt"}));
  EXPECT_EQ(ReadAllBytes(userFile), "mine");
  EXPECT_EQ(Names(userFolder), (std::vector<std::wstring>{L"one.txt", L"two.txt"}));
  EXPECT_TRUE(Names(old).empty());
  std::wstring log = Log();
  for (const std::wstring& gone : {leftFile, leftFolder, leftInOld}) {
    EXPECT_NE(log.find(L"drop copy leftover removed " + gone + L"\r\n"), std::wstring::npos) << log;
  }
  EXPECT_EQ(log.find(L"leftover removed " + userFile), std::wstring::npos);
  EXPECT_EQ(ReadAllBytes(recordPath), "");
}

// A file whose source is cut short, rewritten in place or grown while it is copied is not kept: its
// temporary is removed, and the drop names it with kErrorSourceChanged and logs it.
TEST_F(DropCopyTest, ASourceThatChangesDuringItsCopyIsNotKept) {
  struct Case {
    const char* what;
    void (*change)(const std::wstring& path);
  } cases[] = {
      {"truncated", [](const std::wstring& path) { WriteAt(path, 512 << 10, "", true); }},
      {"rewritten", [](const std::wstring& path) { WriteAt(path, 0, std::string(3 << 20, 'n'), false); }},
      {"appended", [](const std::wstring& path) { WriteAt(path, 3 << 20, std::string(1 << 20, 'n'), false); }},
  };
  DropFileCopy = CopyWhileTheSourceChanges;
  for (const Case& c : cases) {
    changingSource = from_ + L"\\big.bin";
    ASSERT_TRUE(WriteBytes(changingSource, std::string(3 << 20, 'o')));
    WriteBytes(from_ + L"\\calm.txt", "calm");
    changeSource = c.change;
    DropCopyCounts counts = CopyDroppedFiles({changingSource, from_ + L"\\calm.txt"}, into_);
    EXPECT_EQ(changeSource, nullptr) << c.what;  // the change came during the copy
    EXPECT_EQ(counts.copied, 1) << c.what;
    ASSERT_EQ(counts.failures.size(), 1u) << c.what;
    EXPECT_EQ(counts.failures[0].name, L"big.bin");
    EXPECT_EQ(counts.failures[0].error, kErrorSourceChanged);
    EXPECT_EQ(counts.failedNames, 1);
    EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"calm.txt"})) << c.what;
    EXPECT_NE(Log().find(L"drop source changed during its copy path=" + changingSource + L"\r\n"), std::wstring::npos);
    EXPECT_EQ(ReadAllBytes(recordPath), "");
    DeleteFileW(changingSource.c_str());
    DeleteFileW((into_ + L"\\calm.txt").c_str());
  }
  // Inside a dropped folder the name is the folder's path to the file, and the folder arrives without it.
  std::wstring dropped = from_ + L"\\set";
  CreateDirectoryW(dropped.c_str(), nullptr);
  changingSource = dropped + L"\\big.bin";
  WriteBytes(changingSource, std::string(3 << 20, 'o'));
  changeSource = cases[0].change;
  DropCopyCounts counts = CopyDroppedFiles({dropped}, into_);
  ASSERT_EQ(counts.failures.size(), 1u);
  EXPECT_EQ(counts.failures[0].name, L"set\\big.bin");
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"set"}));
  EXPECT_TRUE(Names(into_ + L"\\set").empty());
}

// A rename that another program's handle blocks is tried again until it goes through; one that stays
// blocked leaves the whole copy under its temporary name rather than taking it back.
TEST_F(DropCopyTest, ABlockedRenameIsTriedAgainAndNeverTakesBackAWholeCopy) {
  std::wstring set = from_ + L"\\set";
  CreateDirectoryW(set.c_str(), nullptr);
  for (int i = 1; i <= 3; ++i) WriteBytes(set + L"\\f" + std::to_wstring(i) + L".txt", "file " + std::to_string(i));
  DropRename = RenameBlocked;
  DropRenameWaitMs = 1;
  struct Case {
    int failures;
    DWORD error;
    int copied;
  } cases[] = {{5, ERROR_SHARING_VIOLATION, 1}, {5, ERROR_ACCESS_DENIED, 1}, {1000, ERROR_SHARING_VIOLATION, 0}};
  for (const Case& c : cases) {
    renameFailures = c.failures;
    renameCalls = 0;
    renameError = c.error;
    DropCopyCounts counts = CopyDroppedFiles({set}, into_);
    EXPECT_EQ(counts.copied, c.copied) << c.failures;
    std::vector<std::wstring> names = Names(into_);
    ASSERT_EQ(names.size(), 1u);
    std::wstring copy = into_ + L"\\" + names[0];
    if (c.copied) {
      EXPECT_EQ(names[0], L"set");
      EXPECT_EQ(renameCalls, c.failures + 1);
    } else {
      EXPECT_TRUE(IsCopyTemporaryName(names[0].c_str(), names[0].size())) << names[0];
      EXPECT_NE(Log().find(L"drop copy whole but not named err=32 path=" + set + L" kept as " + copy + L"\r\n"),
                std::wstring::npos)
          << Log();
    }
    EXPECT_EQ(Names(copy), (std::vector<std::wstring>{L"f1.txt", L"f2.txt", L"f3.txt"}));
    EXPECT_EQ(ReadAllBytes(recordPath), "");  // a start would not remove the kept copy
    RemoveTree(copy);
  }
  // A rename that fails otherwise is not waited for.
  renameFailures = 1000;
  renameCalls = 0;
  renameError = ERROR_INVALID_NAME;
  CopyDroppedFiles({set}, into_);
  EXPECT_EQ(renameCalls, 1);
}

// A folder "foo." dropped onto its look-alike drawer folder "foo" beside it is copied, not refused as
// if it held the target.
TEST_F(DropCopyTest, AFolderEndingInADotIsCopiedIntoItsLookAlike) {
  std::wstring dotted = from_ + L"\\foo.", plain = from_ + L"\\foo";
  CreateDirectoryW(ExactPathForm(dotted).c_str(), nullptr);
  CreateDirectoryW(plain.c_str(), nullptr);
  WriteBytes(ExactPathForm(dotted + L"\\x.txt"), "x");
  DropCopyCounts counts = CopyDroppedFiles({dotted}, plain);
  EXPECT_FALSE(counts.refused) << Log();
  EXPECT_EQ(counts.copied, 1);
  EXPECT_EQ(ReadAllBytes(ExactPathForm(plain + L"\\foo.\\x.txt")), "x");
  // Its own folder is still refused.
  counts = CopyDroppedFiles({dotted}, dotted + L"\\inner");
  EXPECT_TRUE(counts.refused);
}

// A drop whose names fit the usual limit, and whose temporary names beside them do not, is copied.
TEST_F(DropCopyTest, ADropThatFitsTheLimitIsCopiedThoughItsTemporaryNameIsLonger) {
  std::wstring deep = into_;
  while (deep.size() < 200) {
    deep += L"\\drawer-folder-level";
    CreateDirectoryW(deep.c_str(), nullptr);
  }
  std::wstring set = from_ + L"\\setnames";
  CreateDirectoryW(set.c_str(), nullptr);
  std::wstring inner = std::wstring(255 - (deep.size() + 1 + (set.size() - from_.size() - 1) + 1), L'f') + L".txt";
  WriteBytes(set + L"\\" + inner, "inner");
  std::wstring arrived = deep + set.substr(from_.size()) + L"\\" + inner;
  ASSERT_LT(arrived.size(), static_cast<size_t>(MAX_PATH));
  ASSERT_GT(deep.size() + 1 + CopyTemporaryName(GetCurrentProcessId(), 100000).size() + 1 + inner.size(),
            static_cast<size_t>(MAX_PATH));
  DropCopyCounts counts = CopyDroppedFiles({set}, deep);
  EXPECT_EQ(counts.copied, 1) << Log();
  EXPECT_EQ(ReadAllBytes(arrived), "inner");
}

// A take-back removes a whole copy only while its source is still as it was copied: a file rewritten
// meanwhile keeps its copy, under its own name, and the log says so.
TEST_F(DropCopyTest, ATakeBackKeepsTheCopiesWhoseSourceChangedOrWent) {
  std::wstring changingFolder = from_ + L"\\held";
  CreateDirectoryW(changingFolder.c_str(), nullptr);
  for (int i = 1; i <= 5; ++i) WriteBytes(changingFolder + L"\\f" + std::to_wstring(i) + L".txt", "file " + std::to_string(i));
  DropFileCopy = SourceChangesAtFourth;
  DropCopyCounts counts = CopyDroppedFiles({changingFolder}, into_);
  EXPECT_EQ(counts.copied, 0);
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"held"}));
  std::wstring first = NameOf(firstSource);
  EXPECT_EQ(Names(into_ + L"\\held"), (std::vector<std::wstring>{first}));
  EXPECT_EQ(ReadAllBytes(into_ + L"\\held\\" + first), "file " + std::string(1, static_cast<char>(first[1])));
  std::wstring log = Log();
  EXPECT_NE(log.find(L"drop copy failed err=2 copied=3 path=" + changingFolder), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copy kept 1 files whose source changed or went, path=" + changingFolder + L" as " + into_ +
                     L"\\held\r\n"),
            std::wstring::npos)
      << log;
}

// A file that another program holds open for writing is copied, as the system's own copy does.
TEST_F(DropCopyTest, ASourceHeldOpenForWritingIsCopied) {
  std::wstring path = from_ + L"\\download.log";
  HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(writer, "written so far", 14, &written, nullptr);
  DropCopyCounts counts = CopyDroppedFiles({path}, into_);
  CloseHandle(writer);
  EXPECT_EQ(counts.copied, 1) << Log();
  EXPECT_EQ(ReadAllBytes(into_ + L"\\download.log"), "written so far");
}

// Names that end in a dot or a blank, beside the names they would be trimmed to: each is dropped,
// scanned and indexed as itself, byte for byte.
TEST_F(DropCopyTest, NamesEndingInADotOrABlankAreCopiedScannedAndIndexedAsThemselves) {
  struct File {
    const wchar_t* name;
    const char* bytes;
  } files[] = {{L"rep", "rep"},          {L"rep.", "rep with a dot"}, {L"foo.\\x", "x"},   {L"foo.\\x.", "x with a dot"},
               {L"foo.\\y.", "y"},       {L"foo.\\z ", "z"},          {L"foo.\\ok.txt", "ok"}, {L"foo\\x", "x in foo"}};
  CreateDirectoryW(ExactPathForm(from_ + L"\\foo.").c_str(), nullptr);
  CreateDirectoryW((from_ + L"\\foo").c_str(), nullptr);
  for (const File& f : files) ASSERT_TRUE(WriteBytes(ExactPathForm(from_ + L"\\" + f.name), f.bytes)) << f.name;
  DropCopyCounts counts = CopyDroppedFiles({from_ + L"\\rep.", from_ + L"\\rep", from_ + L"\\foo.", from_ + L"\\foo"}, into_);
  EXPECT_EQ(counts.copied, 4) << Log();
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"foo", L"foo.", L"rep", L"rep."}));
  for (const File& f : files) EXPECT_EQ(ReadAllBytes(ExactPathForm(into_ + L"\\" + f.name)), f.bytes) << f.name;

  AllItems.clear();
  ScanFolderItems(into_ + L"\\foo.");
  std::vector<std::wstring> scanned;
  for (const DrawerItem& item : AllItems) scanned.push_back(item.name);
  std::sort(scanned.begin(), scanned.end());
  EXPECT_EQ(scanned, (std::vector<std::wstring>{L"ok.txt", L"x", L"x.", L"y.", L"z "}));
  AllItems.clear();

  std::vector<std::wstring> paths;
  std::vector<uint8_t> isDirs;
  WalkFolderTree(into_, 0, paths, isDirs, false);
  for (const File& f : files) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), into_ + L"\\" + f.name), paths.end()) << f.name;
  }
}

// A copied folder keeps its times and attributes (a read-only one: where the system keeps that for a
// folder), a hidden one alike.
TEST_F(DropCopyTest, ACopiedFolderKeepsItsTimesAndAttributes) {
  std::wstring top = from_ + L"\\kept", sub = top + L"\\inner";
  CreateDirectoryW(top.c_str(), nullptr);
  CreateDirectoryW(sub.c_str(), nullptr);
  WriteBytes(sub + L"\\a.txt", "a");
  FILETIME old = {0x12345678, 0x01D00000}, older = {0x2345678, 0x01C00000};
  SetTimes(sub, older);
  SetTimes(top, old);
  SetFileAttributesW(sub.c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(top.c_str(), FILE_ATTRIBUTE_READONLY);
  DWORD topKept = AttributesOf(top).dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  DropCopyCounts counts = CopyDroppedFiles({top}, into_);
  SetFileAttributesW(top.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(counts.copied, 1);
  struct Case {
    std::wstring path;
    FILETIME written;
    DWORD attribute;
  } cases[] = {{into_ + L"\\kept", old, topKept}, {into_ + L"\\kept\\inner", older, FILE_ATTRIBUTE_HIDDEN}};
  for (const Case& c : cases) {
    WIN32_FILE_ATTRIBUTE_DATA data = AttributesOf(c.path);
    EXPECT_EQ(data.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), c.attribute) << c.path;
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, c.written.dwLowDateTime) << c.path;
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, c.written.dwHighDateTime) << c.path;
  }
  EXPECT_EQ(ReadAllBytes(into_ + L"\\kept\\inner\\a.txt"), "a");
  SetFileAttributesW((into_ + L"\\kept").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
