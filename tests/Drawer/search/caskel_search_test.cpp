// The drawer program (its test build) under Wine: the full-disk search finds names on the fixed
// drive through the index built in the background, names inside archives, files created after the
// index was built (through the walked folders), and, after a restart, files the warm build found.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/Drawer/search/zip_builder.h"
#include "tests/Drawer/test_hook_ids.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

std::wstring DataFolder() { return KnownFolder(FOLDERID_RoamingAppData) + L"\\Caskel"; }
const wchar_t kFixture[] = L"C:\\search_fixture";

std::wstring Fixture(const wchar_t* name) { return std::wstring(kFixture) + L"\\" + name; }
std::wstring Documents(const wchar_t* name) { return KnownFolder(FOLDERID_Documents) + L"\\" + name; }

void RemoveFixtures() {
  for (const wchar_t* f : {L"deep\\Zebra Plan.txt", L"deep\\Later Arrival.txt", L"pack.zip"}) DeleteFileW(Fixture(f).c_str());
  RemoveDirectoryW(Fixture(L"deep").c_str());
  RemoveDirectoryW(kFixture);
  DeleteFileW(Documents(L"Yak Notes.txt").c_str());
  DeleteFileW((DataFolder() + L"\\fileindex.bin").c_str());
  DeleteFileW((DataFolder() + L"\\archindex.bin").c_str());
}

class CaskelSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAll(L"CASKEL");
    RemoveFixtures();
    SHCreateDirectoryExW(nullptr, DataFolder().c_str(), nullptr);
    CreateDirectoryW(kFixture, nullptr);
    CreateDirectoryW(Fixture(L"deep").c_str(), nullptr);
    WriteBytes(Fixture(L"deep\\Zebra Plan.txt"), "z");
    WriteBytes(Fixture(L"pack.zip"), BuildZip({ZipMember{"Inner/Giraffe.txt", "g"}}));
  }
  void TearDown() override {
    Stop();
    RemoveFixtures();
  }
  HWND StartCaskel() {
    process_ = Start(BinFolder() + L"\\testbin\\Caskel.exe");
    return WaitForVisibleWindow(L"CASKEL", process_.pid, 20000);
  }
  void Stop() {
    CloseAll(L"CASKEL");
    if (process_.handle) {
      WaitForSingleObject(process_.handle, 10000);
      CloseHandle(process_.handle);
    }
    process_ = Process();
  }
  // Full-disk mode, waiting for the index; false when it never became ready.
  static bool EnterFullDisk(HWND window) {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(window, kTestHookSearchMode, 1, 0, SMTO_BLOCK, 10000, &state);
    return WaitUntil(
        [&] { return SendMessageTimeoutW(window, kTestHookIndexState, 0, 0, SMTO_BLOCK, 5000, &state) && (state & 1); },
        60000);
  }
  // The rows one query shows, one "  row PATH" line each.
  static std::wstring Rows(HWND window, const wchar_t* query) {
    ATOM atom = GlobalAddAtomW(query);
    DWORD_PTR total = 0;
    SendMessageTimeoutW(window, kTestHookSearchQuery, 0, atom, SMTO_BLOCK, 10000, &total);
    GlobalDeleteAtom(atom);
    std::wstring log = ReadUtf16File(DataFolder() + L"\\log.txt");
    size_t begin = log.rfind(L"search total=");
    size_t end = log.find(L"search end", begin);
    if (begin == std::wstring::npos || end == std::wstring::npos) return L"";
    return log.substr(begin, end - begin);
  }
  static bool Shows(const std::wstring& rows, const std::wstring& path) {
    return rows.find(L"  row " + path + L"\r\n") != std::wstring::npos ||
           rows.find(L"  row " + path + L"\n") != std::wstring::npos;
  }
  Process process_;
};

TEST_F(CaskelSearch, FindsIndexedArchivedAndNewFilesAndKeepsTheIndex) {
  HWND window = StartCaskel();
  ASSERT_TRUE(window);
  ASSERT_TRUE(EnterFullDisk(window));
  std::wstring rows = Rows(window, L"ZEBRA plan");
  EXPECT_TRUE(Shows(rows, Fixture(L"deep\\Zebra Plan.txt"))) << rows;
  rows = Rows(window, L"giraffe");
  EXPECT_TRUE(Shows(rows, Fixture(L"pack.zip"))) << rows;
  // Created after the index was built: found by the walk of the user's folders.
  WriteBytes(Documents(L"Yak Notes.txt"), "y");
  rows = Rows(window, L"yak notes");
  EXPECT_TRUE(Shows(rows, Documents(L"Yak Notes.txt"))) << rows;
  std::string stored = ReadBytes(DataFolder() + L"\\fileindex.bin");
  EXPECT_EQ(stored.substr(0, 4), "FI3\n");
  EXPECT_NE(stored.find("\nFC:\\search_fixture\\deep\\Zebra Plan.txt\n"), std::string::npos);
  Stop();

  // A new file in an indexed folder: the next run's warm build walks that folder again.
  WriteBytes(Fixture(L"deep\\Later Arrival.txt"), "l");
  window = StartCaskel();
  ASSERT_TRUE(window);
  ASSERT_TRUE(EnterFullDisk(window));
  rows = Rows(window, L"arrival");
  EXPECT_TRUE(Shows(rows, Fixture(L"deep\\Later Arrival.txt"))) << rows;
  EXPECT_TRUE(Shows(Rows(window, L"zebra"), Fixture(L"deep\\Zebra Plan.txt")));
}

}  // namespace
