// The drawer program (its test build) under Wine on a desktop with fixture files: the drawers it
// lists, the notices of the folder watcher, and drawers.ini through a failed save.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/Drawer/test_hook_ids.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

// Each test starts the program on a prepared desktop, asks it for its state by window messages,
// and checks the answer, the log text or the bytes of drawers.ini. SetUp writes the old ini and
// the fixtures before any start, so a test that wants more files in the first scan must create
// them before StartCaskel. Dump has the program write its drawers to log.txt and cuts out the
// newest dump; Drawer narrows that to one drawer and Lists looks for an item in it. The desktop,
// log and ini are the user's own folders, shared by all tests, so SetUp and TearDown both close
// the program and remove fixtures.
std::wstring DataFolder() { return KnownFolder(FOLDERID_RoamingAppData) + L"\\Caskel"; }
std::wstring IniFile() { return DataFolder() + L"\\drawers.ini"; }
std::wstring LogFile() { return DataFolder() + L"\\log.txt"; }
std::wstring Desktop() { return KnownFolder(FOLDERID_Desktop); }

// Also names fresh.pdf, which SetUp does not write but tests create later, so a run that stopped
// half way is still cleaned up. A file that a new test creates belongs here too.
const wchar_t* const kFixtureFiles[] = {L"report.docx", L"photo.JPG", L"setup.exe", L"desktop.ini",
                                        L"movie.mp4.crdownload", L"secret.txt", L"fresh.pdf"};
const wchar_t* const kFixtureFolders[] = {L"notes", L"newfolder"};

void RemoveFixtures() {
  for (const wchar_t* name : kFixtureFiles) {
    std::wstring path = Desktop() + L"\\" + name;
    // DeleteFileW refuses a read-only file, so the attributes go first. For a name that does not
    // exist both calls fail, which is ignored.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
  }
  for (const wchar_t* name : kFixtureFolders) RemoveDirectoryW((Desktop() + L"\\" + name).c_str());
}

// Many files of many kinds, a few folders and web pages whose first bytes each rescan reads.
const int kManyFiles = 400;
const wchar_t* const kManyKinds[] = {L"txt", L"docx", L"png", L"exe", L"zip", L"html", L"mp4", L"lnk"};

// Every 24th name has no extension and stands for a folder: 0 gives many0, 3 gives many3.exe, 5
// gives many5.html, 24 gives many24. As 24 is a multiple of 8, folders only take the place of txt
// names.
std::wstring ManyName(int i) {
  return Desktop() + L"\\many" + std::to_wstring(i) + (i % 24 == 0 ? L"" : std::wstring(L".") + kManyKinds[i % 8]);
}

void RemoveMany() {
  for (int i = 0; i < kManyFiles; ++i) {
    // The name may be a file or a folder; the call for the wrong kind fails and changes nothing.
    DeleteFileW(ManyName(i).c_str());
    RemoveDirectoryW(ManyName(i).c_str());
  }
}

class CaskelDrawers : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAll(L"CASKEL");
    RemoveFixtures();
    SHCreateDirectoryExW(nullptr, DataFolder().c_str(), nullptr);
    // Log checks and Dump must find only lines of this test's own run.
    DeleteFileW(LogFile().c_str());
    // An older file: drawers by Role, written by an editor as UTF-8 with a mark.
    WriteBytes(IniFile(),
                   "\xEF\xBB\xBF[General]\r\nCount=3\r\n[D0]\r\nName=Inbox\r\nRole=0\r\n[D1]\r\nName=\xE6\x96\x87\xE6\xA1\xA3"
                   "\r\nRole=1\r\n[D2]\r\nName=Images\r\nRole=2\r\n");
    for (const wchar_t* name : {L"report.docx", L"photo.JPG", L"setup.exe", L"desktop.ini",
                                L"movie.mp4.crdownload", L"secret.txt"}) {
      WriteBytes(Desktop() + L"\\" + name, "fixture");
    }
    // Its name is ordinary, so the hidden attribute alone sets it apart from the files that must
    // be listed.
    SetFileAttributesW((Desktop() + L"\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryW((Desktop() + L"\\notes").c_str(), nullptr);
  }
  void TearDown() override {
    CloseAll(L"CASKEL");
    if (process_.handle) CloseHandle(process_.handle);
    RemoveFixtures();
    RemoveMany();
    // One test leaves the ini read-only, and the delete would then fail. The program is closed by
    // now, so it should not write the file again.
    SetFileAttributesW(IniFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(IniFile().c_str());
  }

  // Matching the pid keeps out a window of another instance. Returns null if no visible window
  // appears in 20 seconds, so callers assert on it. The handle stays in process_ until TearDown,
  // which allows one start per test.
  HWND StartCaskel() {
    process_ = Start(BinFolder() + L"\\testbin\\Caskel.exe");
    HWND found = nullptr;
    WaitUntil(
        [&] {
          for (HWND w : WindowsOfClass(L"CASKEL", process_.pid)) {
            if (IsWindowVisible(w)) found = w;
          }
          return found != nullptr;
        },
        20000);
    return found;
  }

  // The drawers and their items as the program holds them now: the lines of one dump.
  std::wstring Dump(HWND window) {
    DWORD_PTR generation = 0;
    if (!SendMessageTimeoutW(window, kTestHookDumpDrawers, 0, 0, SMTO_BLOCK, 5000, &generation)) return L"";
    std::wstring log = ReadUtf16File(LogFile());
    // The log grows with every dump, so the search runs from the end. A missing start or end mark
    // gives an empty string, in which Lists finds nothing.
    size_t begin = log.rfind(L"drawer 0 name=");
    size_t end = log.find(L"dump end", begin);
    if (begin == std::wstring::npos || end == std::wstring::npos) return L"";
    return log.substr(begin, end - begin);
  }

  // The lines of drawer k in a dump.
  static std::wstring Drawer(const std::wstring& dump, int k) {
    // The space after the number keeps drawer 1 from matching drawer 10. The last drawer has no
    // successor and runs to the end of the dump.
    size_t begin = dump.find(L"drawer " + std::to_wstring(k) + L" ");
    if (begin == std::wstring::npos) return L"";
    size_t end = dump.find(L"drawer " + std::to_wstring(k + 1) + L" ", begin);
    return dump.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
  }

  // The closing space demands the whole name: many3 is not found in many3.exe.
  static bool Lists(const std::wstring& drawer, const std::wstring& name) {
    return drawer.find(L"item name=" + name + L" ") != std::wstring::npos;
  }

  Process process_;
};

TEST_F(CaskelDrawers, ListsTheDesktopInItsDrawersAndFollowsChanges) {
  HWND window = StartCaskel();
  ASSERT_TRUE(window);
  std::wstring dump = Dump(window);
  EXPECT_NE(dump.find(L"drawer 0 name=Inbox cat=-1"), std::wstring::npos) << dump;
  EXPECT_NE(dump.find(L"drawer 1 name=文档 cat=0"), std::wstring::npos) << dump;
  EXPECT_NE(dump.find(L"drawer 2 name=Images cat=1"), std::wstring::npos) << dump;
  EXPECT_TRUE(Lists(Drawer(dump, 1), L"report.docx")) << dump;
  // size=7 is the length of the text "fixture".
  EXPECT_NE(Drawer(dump, 1).find(L"report.docx cat=0 sub=0 row=1 size=7"), std::wstring::npos) << dump;
  EXPECT_TRUE(Lists(Drawer(dump, 2), L"photo.JPG")) << dump;
  EXPECT_TRUE(Lists(Drawer(dump, 0), L"setup.exe")) << dump;
  EXPECT_TRUE(Lists(Drawer(dump, 0), L"notes")) << dump;
  for (const wchar_t* skipped : {L"desktop.ini", L"movie.mp4.crdownload", L"secret.txt"}) {
    EXPECT_EQ(dump.find(std::wstring(L"name=") + skipped), std::wstring::npos) << skipped;
  }

  // The start rewrote the older file in the current form.
  std::string ini = ReadBytes(IniFile());
  // Without two bytes for the mark, the size minus 2 below would wrap around.
  ASSERT_GE(ini.size(), 2u);
  EXPECT_EQ(ini.substr(0, 2), "\xFF\xFE");
  std::wstring text(reinterpret_cast<const wchar_t*>(ini.data() + 2), (ini.size() - 2) / 2);
  // Comparing the whole text also shows that Role is gone and that Accent, absent from the older
  // file, was added.
  EXPECT_EQ(text, L"[General]\r\nCount=3\r\n[D0]\r\nName=Inbox\r\nAccent=13924352\r\nCat=-1\r\n[D1]\r\nName=文档\r\n"
                  L"Accent=1080336\r\nCat=0\r\n[D2]\r\nName=Images\r\nAccent=1137349\r\nCat=1\r\n");

  // A new file, then a new folder, each reach the window and the drawers follow.
  WriteBytes(Desktop() + L"\\fresh.pdf", "%PDF");
  EXPECT_TRUE(WaitUntil([&] { return Lists(Drawer(Dump(window), 1), L"fresh.pdf"); }, 10000)) << Dump(window);
  // Keeps the changes apart, unlike the next test, which puts two of them 80 ms apart.
  Sleep(400);
  CreateDirectoryW((Desktop() + L"\\newfolder").c_str(), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return Lists(Drawer(Dump(window), 0), L"newfolder"); }, 10000)) << Dump(window);
  Sleep(400);
  DeleteFileW((Desktop() + L"\\fresh.pdf").c_str());
  EXPECT_TRUE(WaitUntil([&] { return !Lists(Drawer(Dump(window), 1), L"fresh.pdf"); }, 10000)) << Dump(window);
}

TEST_F(CaskelDrawers, ADeleteSoonAfterACreateStillReachesTheList) {
  HWND window = StartCaskel();
  ASSERT_TRUE(window);
  // The later absence of report.docx means something only if it was listed first.
  ASSERT_TRUE(Lists(Drawer(Dump(window), 1), L"report.docx"));
  // The second notice comes within the quiet time after the first.
  WriteBytes(Desktop() + L"\\fresh.pdf", "%PDF");
  Sleep(80);
  DeleteFileW((Desktop() + L"\\report.docx").c_str());
  auto settled = [&] {
    // All three conditions read one dump, so they describe the same moment. One item remains,
    // fresh.pdf; the line end keeps items=1 from matching 10 or more.
    std::wstring documents = Drawer(Dump(window), 1);
    return Lists(documents, L"fresh.pdf") && !Lists(documents, L"report.docx") &&
           documents.find(L"cat=0 items=1\r\n") != std::wstring::npos;
  };
  EXPECT_TRUE(WaitUntil(settled, 10000)) << Dump(window);
}

TEST_F(CaskelDrawers, AFailedSaveKeepsDrawersIni) {
  HWND window = StartCaskel();
  ASSERT_TRUE(window);
  // Until the start has rewritten the ini as UTF-16, the copy taken next would be the older file.
  ASSERT_TRUE(WaitUntil([&] { return ReadBytes(IniFile()).substr(0, 2) == "\xFF\xFE"; }, 5000));
  const std::string saved = ReadBytes(IniFile());

  DWORD_PTR result = 7;
  SendMessageTimeoutW(window, kTestHookFailSaves, 1, 0, SMTO_BLOCK, 5000, &result);
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSaveDrawers, 0, 0, SMTO_BLOCK, 5000, &result));
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(ReadBytes(IniFile()), saved);
  EXPECT_EQ(GetFileAttributesW((IniFile() + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);

  SendMessageTimeoutW(window, kTestHookFailSaves, 0, 0, SMTO_BLOCK, 5000, &result);
  // With the file gone, equal bytes afterwards can only come from the new save.
  DeleteFileW(IniFile().c_str());
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSaveDrawers, 0, 0, SMTO_BLOCK, 5000, &result));
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(ReadBytes(IniFile()), saved);
}

TEST_F(CaskelDrawers, AReadOnlyDrawersIniIsLeftAsItWas) {
  HWND window = StartCaskel();
  ASSERT_TRUE(window);
  ASSERT_TRUE(WaitUntil([&] { return ReadBytes(IniFile()).substr(0, 2) == "\xFF\xFE"; }, 5000));
  const std::string saved = ReadBytes(IniFile());
  const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(SetFileAttributesW(IniFile().c_str(), attributes));

  // 7 is neither of the answers 0 and 1, so an untouched result would show.
  DWORD_PTR result = 7;
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookSaveDrawers, 0, 0, SMTO_BLOCK, 5000, &result));
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(GetFileAttributesW(IniFile().c_str()), attributes);
  EXPECT_EQ(ReadBytes(IniFile()), saved);
  EXPECT_EQ(GetFileAttributesW((IniFile() + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  std::wstring log = ReadUtf16File(LogFile());
  // Error 5 is Windows' access denied, here from the read-only file.
  EXPECT_NE(log.find(L"] ini save failed err=5\r\n"), std::wstring::npos) << log;
}

TEST_F(CaskelDrawers, RescansOfAnUnchangedDesktopReuseTheItemsStorage) {
  // SetUp does not clear these names, so leftovers of a broken run go here.
  RemoveMany();
  for (int i = 0; i < kManyFiles; ++i) {
    if (i % 24 == 0) {
      CreateDirectoryW(ManyName(i).c_str(), nullptr);
    } else {
      WriteBytes(ManyName(i), i % 8 == 5 ? "<html><script src=\"app.js\"></script>" : "fixture");
    }
  }
  HWND window = StartCaskel();
  ASSERT_TRUE(window);
  DWORD_PTR rows = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookOpenTab, 0, 0, SMTO_BLOCK, 20000, &rows));
  EXPECT_GT(rows, 20u);
  // The first rescans fill what the painter keeps (icons, text lines); later ones find the same files.
  DWORD_PTR blocks = 0;
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookRescans, 3, 0, SMTO_BLOCK, 60000, &blocks));
  // This overwrites the count of the three warming rescans; only these 20 are measured.
  ASSERT_TRUE(SendMessageTimeoutW(window, kTestHookRescans, 20, 0, SMTO_BLOCK, 60000, &blocks));
  std::wstring dump = Dump(window);
  EXPECT_TRUE(Lists(Drawer(dump, 0), L"many0")) << dump;
  EXPECT_TRUE(Lists(Drawer(dump, 0), L"many3.exe")) << dump;
  EXPECT_NE(Drawer(dump, 1).find(L"item name=many5.html cat=0 sub=4 "), std::wstring::npos) << dump;
  // Strings made anew for every item on every rescan would be many blocks per item.
  EXPECT_LT(blocks, 20u * kManyFiles / 4) << blocks;
}

}  // namespace
