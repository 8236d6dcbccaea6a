#include "Drawer/core/drawer_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Drawer/core/drawer_state.h"

namespace {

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
