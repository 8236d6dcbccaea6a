// Copies of dropped files and folders into a drawer folder, against real folders of the test prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Drawer/core/drop_copy.h"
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

// Another program takes the first destination name just before the copy begins.
BOOL NameTakenFirst(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  static int calls = 0;
  if (calls++ == 0) WriteBytes(to, "theirs");
  return CopyFileInChunks(from, to, goOn, context);
}

class DropCopyTest : public DropFoldersTest {
 protected:
  void TearDown() override {
    DropFileCopy = CopyFileWithProgress;
    DropFoldersTest::TearDown();
  }
  // Names in a folder, sorted.
  std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> out;
    for (const WIN32_FIND_DATAW& fd : EntriesOf(folder)) out.push_back(fd.cFileName);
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

// A folder copy that an unreadable file stops takes back what it made and logs why it stopped.
TEST_F(DropCopyTest, AFailedFolderCopyIsTakenBack) {
  std::wstring src = from_ + L"\\sub";
  CreateDirectoryW(src.c_str(), nullptr);
  CreateDirectoryW((src + L"\\deep").c_str(), nullptr);
  for (const wchar_t* name : {L"\\a.txt", L"\\c.txt", L"\\deep\\d.txt", L"\\deep\\e.txt"}) WriteBytes(src + name, "x");
  WriteBytes(src + L"\\deep\\locked.txt", "locked");
  CreateDirectoryW((into_ + L"\\sub").c_str(), nullptr);
  WriteBytes(into_ + L"\\sub\\old.txt", "old");
  WriteBytes(from_ + L"\\trail space .txt", "new");
  WriteBytes(into_ + L"\\trail space .txt", "old");
  HANDLE lock = CreateFileW((src + L"\\deep\\locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  DropCopyCounts counts = CopyDroppedFiles({src, from_ + L"\\trail space .txt"}, into_);
  CloseHandle(lock);
  EXPECT_EQ(counts.copied, 1);
  EXPECT_EQ(Names(into_), (std::vector<std::wstring>{L"sub", L"trail space (2).txt", L"trail space .txt"}));
  EXPECT_EQ(Names(into_ + L"\\sub"), (std::vector<std::wstring>{L"old.txt"}));  // what was there stays
  EXPECT_EQ(ReadAllBytes(into_ + L"\\trail space (2).txt"), "new");
  std::wstring log = Log();
  EXPECT_NE(log.find(L"drop copy failed err=32 copied="), std::wstring::npos) << log;
  EXPECT_NE(log.find(L" path=" + src + L"\r\n"), std::wstring::npos);
  EXPECT_NE(log.find(L"drop copied=1 of 2 into " + into_), std::wstring::npos);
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

}  // namespace
