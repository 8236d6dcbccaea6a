// The guard writes the saved last-access time back (the reads themselves cannot be observed on the
// Linux file system under Wine, so the tests move the time on their own, as a reader would).
#include "Drawer/core/access_time.h"

#include <gtest/gtest.h>

#include "tests/Drawer/core/drawer_files.h"

using namespace drawertest;

namespace {

// Splits the 64-bit count of 100 ns units into the low and high halves that a FILETIME holds.
FILETIME Time(uint64_t value) { return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)}; }

const uint64_t kBefore = 130000000000000000ull;  // 2012
const uint64_t kRead = 131000000000000000ull;    // 2016

// Asks for attribute access only. The backup flag is what lets CreateFileW open a folder, which
// the folder test needs. A failed ASSERT leaves only this helper, not the test that called it.
void SetAccess(const std::wstring& path, uint64_t value) {
  HANDLE f = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  FILETIME t = Time(value);
  ASSERT_TRUE(SetFileTime(f, nullptr, &t, nullptr));
  CloseHandle(f);
}

// Gives 0 for a path that cannot be read, which is far from both test times and so fails a Near
// check.
uint64_t Access(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.ftLastAccessTime.dwHighDateTime) << 32) | data.ftLastAccessTime.dwLowDateTime;
}

// Times on the Linux file system may keep fewer digits than a FILETIME.
bool Near(uint64_t a, uint64_t b) { return (a > b ? a - b : b - a) < 10000000; }

class AccessTime : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = NewScratchFolder(L"access_time_test");
    file_ = folder_ + L"\\page.html";
    ASSERT_TRUE(WriteBytes(file_, "<html>"));
    // Each test starts from a known old time, so a restored time can be told from one that was
    // just set.
    SetAccess(file_, kBefore);
  }
  void TearDown() override { RemoveTree(folder_); }
  std::wstring folder_, file_;
};

// Both guards hold the same file. The inner one starts when the time is already kRead, and its end
// must write nothing back; only the end of the outer one restores kBefore. The added 50000000
// units are 5 s, well outside the 1 s that Near allows.
TEST_F(AccessTime, TheLastGuardRestoresTheTimeFromBeforeTheFirst) {
  {
    AccessTimeGuard outer(file_);
    SetAccess(file_, kRead);
    {
      AccessTimeGuard inner(file_);
      SetAccess(file_, kRead + 50000000);
    }
    EXPECT_TRUE(Near(Access(file_), kRead + 50000000));  // the outer guard still holds it
  }
  EXPECT_TRUE(Near(Access(file_), kBefore)) << Access(file_);
}

TEST_F(AccessTime, OpeningByTheUserKeepsTheNewTime) {
  {
    AccessTimeGuard guard(file_);
    SetAccess(file_, kRead);
    // Marking inside the guard's life cancels its write-back, so kRead survives the end of the
    // scope.
    MarkUserOpened(file_);
  }
  EXPECT_TRUE(Near(Access(file_), kRead));
  {
    AccessTimeGuard guard(file_);  // a new record: the mark went with the old one
    SetAccess(file_, kRead + 90000000);
  }
  // The second guard saved kRead and puts it back; had the earlier mark lasted, the time would be
  // 9 s later.
  EXPECT_TRUE(Near(Access(file_), kRead));
}

TEST_F(AccessTime, FoldersAreGuardedAndMissingPathsAreHarmless) {
  SetAccess(folder_, kBefore);
  {
    AccessTimeGuard guard(folder_);
    SetAccess(folder_, kRead);
  }
  EXPECT_TRUE(Near(Access(folder_), kBefore));

  std::wstring later = folder_ + L"\\later.txt";
  {
    // The file does not exist when the guard starts, so the time it gets afterwards must stay.
    AccessTimeGuard guard(later);  // nothing to save
    ASSERT_TRUE(WriteBytes(later, "x"));
    SetAccess(later, kRead);
  }
  EXPECT_TRUE(Near(Access(later), kRead));
  MarkUserOpened(later);  // no record: nothing happens
}

TEST_F(AccessTime, OpenForReadReadsTheFile) {
  HANDLE f = OpenForReadKeepAccessTime(file_);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  char buffer[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(f, buffer, sizeof(buffer), &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "<html>");
  CloseHandle(f);
  EXPECT_EQ(OpenForReadKeepAccessTime(folder_ + L"\\missing"), INVALID_HANDLE_VALUE);
}

DWORD RefusedError = 0;
HANDLE (*const RealOpen)(const wchar_t*, DWORD) = AccessTimeOpen;
// Refuses each open that asks for attribute writing, with the error the test chose, and passes the
// others on to the real opener.
HANDLE RefusingAttributeWrites(const wchar_t* path, DWORD access) {
  if (access & FILE_WRITE_ATTRIBUTES) {
    SetLastError(RefusedError);
    return INVALID_HANDLE_VALUE;
  }
  return RealOpen(path, access);
}

// Access denied and write protection must lead to a second open without attribute writing: the
// replaced opener refuses the first kind, so a valid handle can only come from the other. A
// sharing violation must be reported as a failure instead.
TEST_F(AccessTime, AMediumThatRefusesAttributeWritesIsReadOnlyWhenItDeniesAccess) {
  struct Case {
    DWORD error;
    bool read;
  } cases[] = {{ERROR_ACCESS_DENIED, true}, {ERROR_WRITE_PROTECT, true}, {ERROR_SHARING_VIOLATION, false}};
  AccessTimeOpen = RefusingAttributeWrites;
  for (const Case& c : cases) {
    RefusedError = c.error;
    HANDLE f = OpenForReadKeepAccessTime(file_);
    EXPECT_EQ(f != INVALID_HANDLE_VALUE, c.read) << c.error;
    if (f == INVALID_HANDLE_VALUE) continue;
    char buffer[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(f, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "<html>") << c.error;
    CloseHandle(f);
  }
  // The opener is a global pointer, so it is put back for the tests that run later in this
  // process.
  AccessTimeOpen = RealOpen;
}

}  // namespace
