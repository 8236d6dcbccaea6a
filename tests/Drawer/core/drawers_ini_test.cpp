// drawers.ini on disk: load, the rewrite at start, and saves that fail half-way.
#include "Drawer/core/drawers_ini.h"

#include <gtest/gtest.h>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini_format.h"
#include "tests/Drawer/core/drawer_files.h"

using namespace drawertest;

namespace {

// The exact bytes a save should leave on disk, mark included.
std::string Utf16(const std::wstring& text) { return EncodeUtf16LeWithBom(text); }

// Text of a UTF-16LE file without a mark, such as log.txt.
std::wstring Utf16Text(const std::string& bytes) {
  // Relies on the two-byte wchar_t of Windows; an odd last byte is dropped by the division.
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// High byte first, so U+00E9 becomes 00 E9 after the mark FE FF.
std::string Utf16Be(const std::wstring& text) {
  std::string bytes = "\xFE\xFF";
  for (wchar_t c : text) {
    bytes += static_cast<char>(c >> 8);
    bytes += static_cast<char>(c & 0xFF);
  }
  return bytes;
}

// How many writes still go through before each further one fails. A negative start counts away
// from zero and so does not fail.
int WritesBeforeFailure = -1;
// Writes before the failing one really reach the disk, so a save has a partly written temporary
// file to clean up.
bool CountedWrite(HANDLE file, const void* data, DWORD size) {
  if (WritesBeforeFailure == 0) return false;
  --WritesBeforeFailure;
  return kRealFileWrites.write(file, data, size);
}
bool FailingReplace(const wchar_t*, const wchar_t*) { return false; }
// Sets the error a refused replace would leave, so that the logged number can be checked.
bool DeniedReplace(const wchar_t*, const wchar_t*) {
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

// Load and save work on global state, so each test gets a scratch folder of its own and cleared
// globals. The log is written beside the ini and is removed with that folder.
class DrawersIni : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = NewScratchFolder(L"drawers_ini_test");
    IniPath = folder_ + L"\\drawers.ini";
    Reset();
  }
  // Runs after a failed ASSERT as well, so a test that stops early cannot pass its failing file
  // functions or its path on to the next one.
  void TearDown() override {
    IniFiles = kRealFileWrites;
    IniPath.clear();
    Reset();
    RemoveTree(folder_);
  }
  // Stands for a new start of the program: without it, values from an earlier load could pass for
  // loaded ones. IniPath and IniFiles are left as they are.
  static void Reset() {
    DrawerTabs.clear();
    LastFolder.clear();
    LastQuery.clear();
    DrawerRoot.clear();
    FolderHistory.clear();
    QueryHistory.clear();
  }
  std::wstring folder_;
};

TEST_F(DrawersIni, NoFileGivesTheInboxAndWritesNothing) {
  LoadDrawersIni();
  ASSERT_EQ(DrawerTabs.size(), 1u);
  EXPECT_EQ(DrawerTabs[0].name, L"Inbox");
  EXPECT_EQ(DrawerTabs[0].accent, 0xD47800u);
  EXPECT_EQ(DrawerTabs[0].category, -1);
  // Loading rewrites a file that exists but does not create one.
  EXPECT_FALSE(Exists(IniPath));
}

TEST_F(DrawersIni, LegacyFileIsRewrittenInTheCurrentForm) {
  std::wstring usable = folder_;  // exists, so the history and DrawerRoot keep it
  // Count=3 is wrong on purpose, as the drawers are found by their sections. Role=1 makes
  // Documents category 0, so Docs with Cat=0 is a duplicate; with the inserted Inbox that leaves
  // two drawers.
  ASSERT_TRUE(WriteBytes(IniPath, Utf16(L"[General]\r\nCount=3\r\nDrawerRoot=" + usable + L"\r\nHist0=" + folder_ +
                                        L"\\gone\r\nHist1=" + usable + L"\r\nQH0=q\r\n[D0]\r\nName=Documents\r\nRole=1\r\n"
                                        L"[D1]\r\nName=Docs\r\nCat=0\r\n")));
  LoadDrawersIni();
  EXPECT_EQ(DrawerRoot, usable);
  EXPECT_EQ(FolderHistory, std::vector<std::wstring>{usable});
  // Both accents are 13924352: Documents is the first accepted drawer and takes the first default,
  // and the Inbox put in front of it afterwards has that same colour.
  EXPECT_EQ(ReadAllBytes(IniPath),
            Utf16(L"[General]\r\nCount=2\r\nDrawerRoot=" + usable + L"\r\nHist0=" + usable +
                  L"\r\nQH0=q\r\n[D0]\r\nName=Inbox\r\nAccent=13924352\r\nCat=-1\r\n[D1]\r\nName=Documents\r\n"
                  L"Accent=13924352\r\nCat=0\r\n"));
  EXPECT_FALSE(Exists(IniPath + L".tmp"));
}

TEST_F(DrawersIni, HandEditedEncodingsAreReadAndRewrittenAsUtf16) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8 with a mark", "\xEF\xBB\xBF[General]\r\nLastQuery=caf\xC3\xA9\r\n[D0]\r\nName=Inbox\r\n"},
      {"ANSI", "[General]\r\nLastQuery=caf\xE9\r\n[D0]\r\nName=Inbox\r\n"},
      {"UTF-16BE", Utf16Be(L"[General]\nLastQuery=caf\xE9\n[D0]\nName=Inbox")},
  };
  for (const Case& c : cases) {
    // Keeps a query loaded in one case from hiding a failed load in the next.
    Reset();
    ASSERT_TRUE(WriteBytes(IniPath, c.bytes));
    LoadDrawersIni();
    EXPECT_EQ(LastQuery, L"caf\xE9") << c.what;
    // The encodings all end in the same bytes; the last case also gains CR LF line ends and the
    // final line break it lacked.
    EXPECT_EQ(ReadAllBytes(IniPath),
              Utf16(L"[General]\r\nCount=1\r\nLastQuery=caf\xE9\r\n[D0]\r\nName=Inbox\r\nAccent=13924352\r\nCat=-1\r\n"))
        << c.what;
  }
}

TEST_F(DrawersIni, AFailedSaveLeavesThePreviousFile) {
  DrawerTabs = {{L"Inbox", 0xD47800, -1, {}}, {L"Work", 1, 0, {}}};
  ASSERT_TRUE(SaveDrawersIni());
  const std::string before = ReadAllBytes(IniPath);
  // Memory must differ from the file from here on, or a save that went through by mistake would
  // leave equal bytes and not be noticed.
  DrawerTabs.pop_back();
  LastQuery = L"changed";
  IniFiles.write = CountedWrite;
  for (int n : {0, 1}) {  // the mark's write fails, then the text's
    WritesBeforeFailure = n;
    EXPECT_FALSE(SaveDrawersIni()) << n;
    EXPECT_EQ(ReadAllBytes(IniPath), before) << n;
    EXPECT_FALSE(Exists(IniPath + L".tmp")) << n;
  }
  // The real functions come back first, so that the replace alone fails, after a complete
  // temporary file was written.
  IniFiles = kRealFileWrites;
  IniFiles.replace = FailingReplace;
  EXPECT_FALSE(SaveDrawersIni());
  EXPECT_EQ(ReadAllBytes(IniPath), before);
  EXPECT_FALSE(Exists(IniPath + L".tmp"));

  IniFiles = kRealFileWrites;
  ASSERT_TRUE(SaveDrawersIni());
  // The length is given because the literal holds zeros: 7 letters of 2 bytes make 14. Without it
  // the string would end after the "c".
  EXPECT_NE(ReadAllBytes(IniPath).find(std::string("c\0h\0a\0n\0g\0e\0d\0", 14)), std::string::npos);
}

TEST_F(DrawersIni, NoIniPathMeansNoSave) {
  IniPath.clear();
  DrawerTabs = {{L"Inbox", 0xD47800, -1, {}}};
  EXPECT_FALSE(SaveDrawersIni());
}

// The program needs a drawer to show even when it has nowhere to read from or save to.
TEST_F(DrawersIni, NoIniPathStillGivesTheInbox) {
  IniPath.clear();
  LoadDrawersIni();
  ASSERT_EQ(DrawerTabs.size(), 1u);
  EXPECT_EQ(DrawerTabs[0].name, L"Inbox");
  EXPECT_EQ(DrawerTabs[0].accent, 0xD47800u);
  EXPECT_EQ(DrawerTabs[0].category, -1);
}

TEST_F(DrawersIni, Utf8WithoutAMarkKeepsItsNames) {
  // The literal is split after \xBC because the "c" that follows is a hex digit and would be taken
  // into the escape.
  ASSERT_TRUE(WriteBytes(IniPath, "[General]\r\nLastQuery=\xE6\x96\x87\r\n[D0]\r\nName=\xE6\x96\x87\xE6\xA1\xA3\r\n"
                                  "Cat=0\r\n[D1]\r\nName=B\xC3\xBC" "cher\r\nCat=1\r\n"));
  LoadDrawersIni();
  // Neither section is an Inbox, so one is inserted and the names from the file start at index 1.
  ASSERT_EQ(DrawerTabs.size(), 3u);
  EXPECT_EQ(DrawerTabs[1].name, L"\x6587\x6863");
  EXPECT_EQ(DrawerTabs[2].name, L"B\xFC" L"cher");
  EXPECT_EQ(LastQuery, L"\x6587");
  EXPECT_EQ(ReadAllBytes(IniPath),
            Utf16(L"[General]\r\nCount=3\r\nLastQuery=\x6587\r\n[D0]\r\nName=Inbox\r\nAccent=13924352\r\nCat=-1\r\n"
                  L"[D1]\r\nName=\x6587\x6863\r\nAccent=13924352\r\nCat=0\r\n[D2]\r\nName=B\xFC" L"cher\r\n"
                  L"Accent=1080336\r\nCat=1\r\n"));
}

TEST_F(DrawersIni, AFileOverEightMegabytesIsReadWhole) {
  // The size is counted in characters of two bytes: 9 MiB / 2 is 4718592 characters, so the file
  // passes eight megabytes.
  std::wstring text = L"[General]\r\nLastQuery=q\r\n";
  while (text.size() < (9u << 20) / 2) text += L";" + std::wstring(1000, L'x') + L"\r\n";
  // The drawer stands last, behind the filler, so a read that stopped early would miss it.
  text += L"[D0]\r\nName=Work\r\nCat=0\r\n";
  ASSERT_TRUE(WriteBytes(IniPath, Utf16(text)));
  LoadDrawersIni();
  ASSERT_EQ(DrawerTabs.size(), 2u);
  EXPECT_EQ(DrawerTabs[1].name, L"Work");
  EXPECT_EQ(LastQuery, L"q");
  EXPECT_FALSE(Exists(IniPath + L".bak"));
}

TEST_F(DrawersIni, AFileNotReadWholeIsKeptOnceBeforeTheFirstSave) {
  // Cut short in the middle of a drawer's name.
  std::string cut = Utf16(L"[General]\r\nLastQuery=q\r\n[D0]\r\nName=Work\r\nCat=0\r\n[D1]\r\nName=Pict");
  ASSERT_TRUE(WriteBytes(IniPath, cut));
  LoadDrawersIni();
  // Inbox and Work: "Pict" is not a known name and its Cat was cut off, so that drawer is dropped.
  // The rewrite would lose it for good, which is why the raw bytes are copied first.
  EXPECT_EQ(DrawerTabs.size(), 2u);
  EXPECT_EQ(ReadAllBytes(IniPath + L".bak"), cut);
  EXPECT_EQ(ReadAllBytes(IniPath).substr(0, 2), "\xFF\xFE");  // then rewritten as usual
  std::wstring log = Utf16Text(ReadAllBytes(folder_ + L"\\log.txt"));
  EXPECT_NE(log.find(L"] ini not read whole, kept as drawers.ini.bak\r\n"), std::wstring::npos) << log;

  // A later bad file never replaces the copy; a whole file makes none.
  Reset();
  // Forty zero bytes do not decode whole either, but the copy made earlier is the one worth
  // keeping.
  ASSERT_TRUE(WriteBytes(IniPath, std::string(40, '\0')));
  LoadDrawersIni();
  ASSERT_TRUE(SaveDrawersIni());
  EXPECT_EQ(ReadAllBytes(IniPath + L".bak"), cut);
  Reset();
  DeleteFileW((IniPath + L".bak").c_str());
  // Puts a whole file in place of the bad one, so the load after it has no reason to make a copy.
  ASSERT_TRUE(SaveDrawersIni());
  LoadDrawersIni();
  EXPECT_FALSE(Exists(IniPath + L".bak"));
}

TEST_F(DrawersIni, AFailedSaveIsLogged) {
  DrawerTabs = {{L"Inbox", 0xD47800, -1, {}}};
  IniFiles.replace = DeniedReplace;
  EXPECT_FALSE(SaveDrawersIni());
  std::wstring log = Utf16Text(ReadAllBytes(folder_ + L"\\log.txt"));
  // 5 is ERROR_ACCESS_DENIED, as set by DeniedReplace. The text before the bracket is not checked.
  EXPECT_NE(log.find(L"] ini save failed err=5\r\n"), std::wstring::npos) << log;
}

TEST_F(DrawersIni, AFileThatMayNotBeWrittenIsLeftAsItWas) {
  struct Case {
    const char* what;
    DWORD attributes;  // of the file before the save
    DWORD share;       // another open handle's sharing; ~0u for none
    DWORD err;
  } cases[] = {
      {"read-only", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, ~0u, ERROR_ACCESS_DENIED},
      {"read-only and hidden", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, ~0u,
       ERROR_ACCESS_DENIED},
      {"held open for reading only", FILE_ATTRIBUTE_ARCHIVE, FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
  };
  const std::string before = Utf16(L"[General]\r\nCount=1\r\n[D0]\r\nName=Inbox\r\nCat=-1\r\n");
  for (const Case& c : cases) {
    // Each case needs a fresh log, or the error number of an earlier case could satisfy the
    // search.
    DeleteFileW((folder_ + L"\\log.txt").c_str());
    ASSERT_TRUE(WriteBytes(IniPath, before)) << c.what;
    ASSERT_TRUE(SetFileAttributesW(IniPath.c_str(), c.attributes)) << c.what;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.share != ~0u) {
      // This handle lets others read but not write or delete, so the file cannot be replaced while
      // it is open.
      held = CreateFileW(IniPath.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.what;
    }
    DrawerTabs = {{L"Inbox", 0xD47800, -1, {}}, {L"Work", 1, 0, {}}};
    EXPECT_FALSE(SaveDrawersIni()) << c.what;
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // A save must not clear the read-only or hidden attribute to get its way, nor leave it cleared
    // after failing.
    EXPECT_EQ(GetFileAttributesW(IniPath.c_str()), c.attributes) << c.what;
    EXPECT_EQ(ReadAllBytes(IniPath), before) << c.what;
    EXPECT_FALSE(Exists(IniPath + L".tmp")) << c.what;
    std::wstring log = Utf16Text(ReadAllBytes(folder_ + L"\\log.txt"));
    EXPECT_NE(log.find(L"] ini save failed err=" + std::to_wstring(c.err) + L"\r\n"), std::wstring::npos)
        << c.what << ": " << log;
    // Without this the next case could not write its file over a read-only one.
    SetFileAttributesW(IniPath.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  // Writable again, it is replaced; a missing file is created.
  EXPECT_TRUE(SaveDrawersIni());
  EXPECT_NE(ReadAllBytes(IniPath), before);
  ASSERT_TRUE(DeleteFileW(IniPath.c_str()));
  // The same state is saved again, this time with no file to replace.
  EXPECT_TRUE(SaveDrawersIni());
  EXPECT_NE(ReadAllBytes(IniPath).find(std::string("W\0o\0r\0k\0", 8)), std::string::npos);
}

}  // namespace
