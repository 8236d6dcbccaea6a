// Writing a program file over the installed one: a failed write or move keeps the old program.
#include "installer/installer_files.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/win_process.h"

namespace {

DWORD ShortBy = 0;  // the failing write stores all but this many bytes, then reports failure
// Leaves a partly written file behind, as a full disk would. The size check keeps the unsigned
// subtraction from wrapping when ShortBy exceeds size.
bool ShortWrite(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  WriteFile(file, data, size > ShortBy ? size - ShortBy : 0, &written, nullptr);
  return false;
}

// CREATE_ALWAYS empties an existing file first, so the text is the whole content; a partial write
// counts as failure.
bool WriteText(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size();
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives each test a folder in the temp directory with an "old program" already in place, the
// content the failure tests expect to find again.
class ReplaceProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"installer_files_test";
    CreateDirectoryW(folder_.c_str(), nullptr);
    target_ = folder_ + L"\\Lumvex.exe";
    ASSERT_TRUE(WriteText(target_, "old program"));
  }
  void TearDown() override {
    // InstallerFiles is shared by all tests, so the failing write must be taken out again here,
    // even after a failed assertion.
    InstallerFiles = kRealInstallerFiles;
    DeleteFileW(target_.c_str());
    // Normally absent; a leftover would keep RemoveDirectoryW from removing the folder.
    DeleteFileW((target_ + L".new").c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring folder_, target_;
};

TEST_F(ReplaceProgram, WritesTheNewBytesAndLeavesNoTemporaryFile) {
  const std::string bytes = "new program, longer than the old one";
  ASSERT_TRUE(ReplaceFileWithBytes(target_, bytes.data(), static_cast<DWORD>(bytes.size())));
  EXPECT_EQ(testsupport::ReadBytes(target_), bytes);
  EXPECT_FALSE(Exists(target_ + L".new"));
}

TEST_F(ReplaceProgram, AShortWriteKeepsTheOldProgram) {
  const std::string bytes = "new program";
  InstallerFiles.write = ShortWrite;
  // "new program" has 11 bytes, so the two rounds store 10 bytes and none before failing.
  for (DWORD shortBy : {static_cast<DWORD>(1), static_cast<DWORD>(bytes.size())}) {
    ShortBy = shortBy;
    EXPECT_FALSE(ReplaceFileWithBytes(target_, bytes.data(), static_cast<DWORD>(bytes.size()))) << shortBy;
    EXPECT_EQ(testsupport::ReadBytes(target_), "old program") << shortBy;
    EXPECT_FALSE(Exists(target_ + L".new")) << shortBy;
  }
}

TEST_F(ReplaceProgram, AFailedMoveKeepsTheOldProgram) {
  // A program that is still running keeps its file open without sharing.
  HANDLE held = CreateFileW(target_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::string bytes = "new program";
  EXPECT_FALSE(ReplaceFileWithBytes(target_, bytes.data(), static_cast<DWORD>(bytes.size())));
  // Closed before the content is read, because a handle opened with share mode 0 blocks other
  // opens of the file.
  CloseHandle(held);
  EXPECT_EQ(testsupport::ReadBytes(target_), "old program");
  EXPECT_FALSE(Exists(target_ + L".new"));
}

}  // namespace
