// Copies of dropped files and folders into a drawer folder, against real folders of the test prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_copy.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/search/file_index.h"
#include "common/long_path.h"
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
BOOL CopyNotingNames(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  copiedAs.push_back(NameOf(to));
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
  void TearDown() override {
    DropFileCopy = CopyFileWithProgress;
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

// Each file is written under a temporary name beside its destination and takes its own name only when
// whole; the drawer's scan does not list the temporary name, and the next start removes what a hard
// stop left under such names, files and folders alike.
TEST_F(DropCopyTest, CopiesAreWrittenUnderTemporaryNamesThatTheNextStartRemoves) {
  WriteBytes(from_ + L"\\a.txt", "a");
  DropFileCopy = CopyNotingNames;
  ownName = into_ + L"\\a.txt";
  EXPECT_EQ(CopyDroppedFiles({from_ + L"\\a.txt"}, into_).copied, 1);
  ASSERT_EQ(copiedAs.size(), 1u);
  EXPECT_TRUE(IsCopyTemporaryName(copiedAs[0].c_str(), copiedAs[0].size())) << copiedAs[0];
  EXPECT_FALSE(ownNameSeen);
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"a.txt"}));
  EXPECT_EQ(ReadAllBytes(into_ + L"\\a.txt"), "a");

  std::wstring leftFile = into_ + L"\\" + CopyTemporaryName(4242, 1);
  std::wstring leftFolder = into_ + L"\\" + CopyTemporaryName(4242, 2);
  WriteBytes(leftFile, "cut");
  CreateDirectoryW(leftFolder.c_str(), nullptr);
  CreateDirectoryW((leftFolder + L"\\sub").c_str(), nullptr);
  WriteBytes(leftFolder + L"\\sub\\x.txt", "x");
  SetFileAttributesW((leftFolder + L"\\sub\\x.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  WriteBytes(into_ + L"\\.caskel-copy-notes.part", "not ours");
  AllItems.clear();
  ScanFolderItems(into_);
  ASSERT_EQ(AllItems.size(), 1u);  // only a.txt: the temporary names are not listed
  EXPECT_EQ(AllItems[0].name, L"a.txt");
  RemoveCopyLeftovers({into_});
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L".caskel-copy-notes.part", L"a.txt"}));
  std::wstring log = Log();
  EXPECT_NE(log.find(L"drop copy leftover removed " + leftFile + L"\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"drop copy leftover removed " + leftFolder + L"\r\n"), std::wstring::npos) << log;
  AllItems.clear();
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
