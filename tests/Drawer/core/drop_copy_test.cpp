// Copies of dropped files and folders into a drawer folder, against real folders of the test prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Drawer/core/drop_copy.h"
#include "tests/Drawer/core/drop_folders.h"

using namespace drawertest;

namespace {

class DropCopyTest : public DropFoldersTest {
 protected:
  // Names in a folder, sorted.
  std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
      if (wcscmp(fd.cFileName, L".") && wcscmp(fd.cFileName, L"..")) out.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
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

}  // namespace
