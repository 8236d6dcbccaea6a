#include "Drawer/core/drawer_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Drawer/core/drawer_state.h"

namespace {

BOOL (*const kRealLogWrite)(HANDLE, const void*, DWORD, DWORD*) = LogFileWrite;

std::wstring TempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  std::wstring folder = std::wstring(base) + L"drawer_log_test_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

std::wstring ReadLog() {
  HANDLE f = CreateFileW(LogFilePath().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return L"<missing>";
  std::vector<char> bytes(GetFileSize(f, nullptr));
  DWORD read = 0;
  ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(f);
  return std::wstring(reinterpret_cast<wchar_t*>(bytes.data()), read / 2);
}

class DrawerLog : public ::testing::Test {
 protected:
  void SetUp() override {
    IniPath = TempFolder() + L"\\drawers.ini";
    DeleteFileW(LogFilePath().c_str());
  }
  void TearDown() override {
    DeleteFileW(LogFilePath().c_str());
    IniPath.clear();
  }
};

TEST_F(DrawerLog, LinesAreStampedUtf16WithoutBom) {
  AppendLogLine(L"start pid=7");
  AppendLogLine(L"文档");
  std::wstring log = ReadLog();
  ASSERT_EQ(log.size(), (11 + 11 + 2) + (11 + 2 + 2));  // "[hh:mm:ss] " text CR LF, twice
  EXPECT_EQ(log[0], L'[');
  EXPECT_EQ(log.substr(9, 2 + 11 + 2), L"] start pid=7\r\n");
  EXPECT_EQ(log.substr(log.size() - 4), L"文档\r\n");
}

// Another drawer process writing its line holds the file for a moment: this line waits, and is kept.
TEST_F(DrawerLog, ALineWaitsForAnotherWriterOfTheFile) {
  AppendLogLine(L"first");
  HANDLE other = CreateFileW(LogFilePath().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  HANDLE release = CreateThread(
      nullptr, 0,
      [](void* handle) -> DWORD {
        Sleep(300);
        CloseHandle(static_cast<HANDLE>(handle));
        return 0;
      },
      other, 0, nullptr);
  ASSERT_TRUE(release);
  AppendLogLine(L"second");
  WaitForSingleObject(release, 5000);
  CloseHandle(release);
  std::wstring log = ReadLog();
  EXPECT_NE(log.find(L"] first\r\n"), std::wstring::npos) << log;
  EXPECT_NE(log.find(L"] second\r\n"), std::wstring::npos) << log;
}

TEST_F(DrawerLog, EmptiedOnlyAboveTwoMebibytes) {
  for (DWORD size : {kLogLimitBytes + 2, kLogLimitBytes / 2}) {
    HANDLE f = CreateFileW(LogFilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::vector<char> filler(size, 'x');
    DWORD written = 0;
    WriteFile(f, filler.data(), size, &written, nullptr);
    CloseHandle(f);
    AppendLogLine(L"next");
    size_t expected = size > kLogLimitBytes ? 0 : size / 2;
    EXPECT_EQ(ReadLog().size(), expected + 11 + 4 + 2) << size;
  }
}

// A disk that fills while a line is written: the first write takes `firstBytes` of it and reports them,
// every later one fails (or, with `thenWrites`, writes the rest).
DWORD firstBytes = 0;
bool thenWrites = false;
int writes = 0;
BOOL ShortWrite(HANDLE file, const void* data, DWORD size, DWORD* written) {
  if (writes++ == 0) {
    WriteFile(file, data, firstBytes < size ? firstBytes : size, written, nullptr);
    return TRUE;
  }
  if (thenWrites) return WriteFile(file, data, size, written, nullptr);
  *written = 0;
  SetLastError(ERROR_DISK_FULL);
  return FALSE;
}

TEST_F(DrawerLog, AShortWriteLeavesNoPartOfTheLine) {
  struct Case {
    DWORD firstBytes;
    bool thenWrites;
    const wchar_t* logged;  // the second line as it lands in the log, or nothing
  } cases[] = {
      {7, false, L""},                   // cut inside a character: nothing of it stays
      {10, false, L""},                  // cut after a whole character
      {0, false, L""},                   // nothing written at all
      {7, true, L"drop copy failed\r\n"},  // a write that stops short, then goes on: the line is whole
  };
  for (const Case& c : cases) {
    DeleteFileW(LogFilePath().c_str());
    AppendLogLine(L"before");
    std::wstring before = ReadLog();
    firstBytes = c.firstBytes;
    thenWrites = c.thenWrites;
    writes = 0;
    LogFileWrite = ShortWrite;
    AppendLogLine(L"drop copy failed");
    LogFileWrite = kRealLogWrite;
    std::wstring log = ReadLog();
    ASSERT_EQ(log.substr(0, before.size()), before) << c.firstBytes;
    std::wstring added = log.substr(before.size());
    if (*c.logged) {
      EXPECT_EQ(added.substr(added.size() > 11 ? 11 : 0), c.logged) << c.firstBytes;
    } else {
      EXPECT_EQ(added, L"") << c.firstBytes;
    }
    // The next line starts a line of its own.
    AppendLogLine(L"after");
    log = ReadLog();
    EXPECT_EQ(log.substr(log.size() - 9), L"] after\r\n");
    EXPECT_EQ(log.size(), before.size() + added.size() + 11 + 5 + 2) << c.firstBytes;
  }
}

// Names of the entries of a folder, "." and ".." left out.
std::vector<std::wstring> EntriesOf(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

TEST(DrawerLogOff, NothingWithoutADataFolder) {
  // A log path made from an empty IniPath would be "log.txt" in the current folder or at the drive root.
  std::wstring folder = TempFolder() + L"\\cwd";
  CreateDirectoryW(folder.c_str(), nullptr);
  wchar_t saved[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, saved);
  ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
  const bool rootLogBefore = GetFileAttributesW(L"\\log.txt") != INVALID_FILE_ATTRIBUTES;
  IniPath.clear();
  EXPECT_TRUE(LogFilePath().empty());
  AppendLogLine(L"dropped");
  EXPECT_TRUE(EntriesOf(folder).empty());
  EXPECT_EQ(GetFileAttributesW(L"\\log.txt") != INVALID_FILE_ATTRIBUTES, rootLogBefore);
  SetCurrentDirectoryW(saved);
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
