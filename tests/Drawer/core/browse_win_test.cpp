// Listing, browsing, histories, reveal and drops of the drawer, against real folders, the registry
// and real processes of the test prefix.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Drawer/core/browse.h"
#include "Drawer/core/action_errors.h"
#include "Drawer/core/shell_items.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/drop_target.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/history.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/natural_order.h"
#include "Drawer/core/reveal.h"
#include "Drawer/core/access_time.h"
#include "Drawer/window/menus.h"
#include "tests/Drawer/core/drawer_files.h"
#include "tests/support/win_process.h"

using namespace drawertest;
using testsupport::CloseAll;
using testsupport::WaitUntil;
using testsupport::WindowsOfClass;

namespace {

// The folder of the running test program, without a final back-slash; the recorder is expected
// beside that program.
std::wstring BinFolder() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring Recorder() { return BinFolder() + L"\\argv_recorder.exe"; }

// Lengths are passed explicitly, so the result carries no terminator. Empty input converts to zero
// characters and gives an empty string, which is what RecordedArgv relies on when nothing was
// recorded.
std::wstring Utf16(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// The arguments the recorder received, program first, once its lines are whole (the file can show
// before its bytes can be read); empty when it did not run within 20 s.
std::vector<std::wstring> RecordedArgv(const std::wstring& record) {
  std::string bytes;
  for (int i = 0; i < 400; ++i) {
    bytes = ReadAllBytes(record);
    if (!bytes.empty() && bytes.back() == '\n') break;
    Sleep(50);
  }
  std::vector<std::wstring> out;
  std::wstring text = Utf16(bytes);
  size_t start = 0;
  // Cuts at each line feed and drops what follows the last one: "a\nb\n" gives a and b, and a text
  // without a line feed gives nothing.
  for (size_t nl; (nl = text.find(L'\n', start)) != std::wstring::npos; start = nl + 1) {
    out.push_back(text.substr(start, nl - start));
  }
  // Removes the record so that the next call, or a check that no record exists, sees only a later
  // run of the recorder.
  DeleteFileW(record.c_str());
  return out;
}

// Reads the log as UTF-16 and skips a leading byte order mark, so that the tests can search it for
// wide text. An odd last byte is dropped by the halving.
std::wstring LogText(const std::wstring& folder) {
  std::string bytes = ReadAllBytes(folder + L"\\log.txt");
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF) bytes.erase(0, 2);
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// Gives each test a scratch folder with its own ini file and argument record. The code under test
// keeps its state in globals, so the clean-up matters as much as the set-up: a history or a
// replaced source left behind would change the results of the next test.
class DrawerItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = NewScratchFolder(L"browse_win_test");
    // The log is looked for in this same folder, so pointing the ini path here also keeps the log
    // lines of one test apart from those of another.
    IniPath = folder_ + L"\\drawers.ini";
    record_ = folder_ + L"\\argv.txt";
    // Started programs inherit the environment of the test process, which is how the recorder
    // learns where to write.
    SetEnvironmentVariableW(L"ARGV_RECORD", record_.c_str());
  }
  void TearDown() override {
    IniPath.clear();
    BrowsePath.clear();
    BrowseBackStack.clear();
    DisplayRows.clear();
    BrowseListing.clear();
    FolderHistory.clear();
    QueryHistory.clear();
    LastFolder.clear();
    DrawerRoot.clear();
    // Tests swap single entries of these two tables; assigning the whole table undoes that even
    // when a test stopped early at an ASSERT.
    QuickViewSources = kRealQuickViewSources;
    RevealSources = kRealRevealSources;
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Orvella", L"RevealTemplate");
    RemoveTree(folder_);
  }
  void SetRevealTemplate(const std::wstring& t) {
    // The size of a REG_SZ value is in bytes and includes the terminator, hence the added
    // character.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Orvella", L"RevealTemplate", REG_SZ, t.c_str(),
                    static_cast<DWORD>((t.size() + 1) * sizeof(wchar_t)));
  }
  std::wstring folder_, record_;
};

TEST_F(DrawerItemsTest, FolderListingOrderAndHiddenEntries) {
  std::wstring d = folder_ + L"\\list";
  CreateDirectoryW(d.c_str(), nullptr);
  for (const wchar_t* name : {L"file10.txt", L"file2.txt", L"b.doc", L"desktop.ini", L"secret.txt"}) {
    WriteBytes(d + L"\\" + name, "x");
  }
  for (const wchar_t* name : {L"zdir", L"Adir", L"hiddendir"}) CreateDirectoryW((d + L"\\" + name).c_str(), nullptr);
  SetFileAttributesW((d + L"\\desktop.ini").c_str(), FILE_ATTRIBUTE_SYSTEM);
  SetFileAttributesW((d + L"\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW((d + L"\\hiddendir").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
  // The old entry shows that listing replaces the contents of the vector instead of adding to
  // them.
  std::vector<std::wstring> out = {L"stale"};
  ListLocation(d, out);
  std::vector<std::wstring> want;
  // Folders come before files, and digits compare as numbers, so file2 precedes file10. The three
  // entries with a hidden or system attribute are left out; either attribute alone is enough for
  // that.
  for (const wchar_t* name : {L"Adir", L"zdir", L"b.doc", L"file2.txt", L"file10.txt"}) want.push_back(d + L"\\" + name);
  EXPECT_EQ(out, want);

  ListLocation(d + L"\\missing", out);
  EXPECT_TRUE(out.empty());
  // Error 3 is ERROR_PATH_NOT_FOUND. A failed listing leaves the vector empty, although it held
  // five entries from the call before.
  EXPECT_NE(LogText(folder_).find(L"list failed err=3 path=" + d + L"\\missing"), std::wstring::npos);
  ListLocation(L"::QuickAccess", out);
  EXPECT_TRUE(out.empty());
}

// Names where natural orders differ: digits, leading zeros, long runs, case, accents, Chinese, punctuation.
const wchar_t* const kOrderNames[] = {
    L"file1.txt", L"file2.txt", L"file10.txt", L"File3.txt", L"FILE20.TXT", L"file01.txt", L"file001.txt",
    L"file0.txt", L"file00.txt", L"ab", L"aC", L"a1", L"a01b", L"a1c", L"a-b", L"a'b", L"a b", L"a.b", L"a_b",
    L"a~b", L"a(b)", L"a[b]", L"a+b", L"a,b", L"a;b", L"a=b", L"_1", L"1", L"10", L"9", L"123456789",
    L"1234567890", L"99999999999", L"4294967296", L"2147483648x", L"x2147483647", L"\u00e9t\u00e9", L"ete",
    L"\u00c9t\u00e9 2", L"eta", L"\u00e9tb", L"na\u00efve", L"\u00fcber", L"uber1", L"\u4e2d\u6587",
    L"\u4e2d\u65871", L"\u4e2d\u65872", L"\u4e2d\u658710", L"\u62a5\u544a", L"\u62a5\u544a2", L"\u6587\u4ef6",
    L"\uff11", L"a\uff12", L"\u00b2", L"stra\u00dfe", L"strasse1", L"Zeta", L"zeta9", L"#tag", L"@home", L"$x"};

// Lists a folder full of awkward names and checks it in two ways: each pair of files must agree
// with StrCmpLogicalW, and the set of names must be complete.
TEST_F(DrawerItemsTest, ListingFollowsTheLogicalComparison) {
  std::wstring d = folder_ + L"\\order";
  CreateDirectoryW(d.c_str(), nullptr);
  std::vector<std::wstring> names;
  for (const wchar_t* name : kOrderNames) {
    names.push_back(name);
    WriteBytes(d + L"\\" + name, "x");
  }
  for (const wchar_t* name : {L"dir10", L"dir9", L"Dir1"}) CreateDirectoryW((d + L"\\" + name).c_str(), nullptr);
  std::vector<std::wstring> out;
  EXPECT_FALSE(ListLocation(d, out));
  // The three folders come on top of the files and take the first three places, which is why the
  // loops below start at 3.
  ASSERT_EQ(out.size(), names.size() + 3);
  EXPECT_EQ(std::vector<std::wstring>(out.begin(), out.begin() + 3),
            (std::vector<std::wstring>{d + L"\\Dir1", d + L"\\dir9", d + L"\\dir10"}));
  // Every pair of files in the order the system comparison gives them.
  for (size_t i = 3; i < out.size(); ++i) {
    for (size_t j = i + 1; j < out.size(); ++j) {
      // Compares only the names, starting after the folder path and its back-slash. Zero is
      // accepted because the system comparison may rate two names as equal.
      EXPECT_LE(StrCmpLogicalW(out[i].c_str() + d.size() + 1, out[j].c_str() + d.size() + 1), 0)
          << i << " " << j;
    }
  }
  std::vector<std::wstring> listed;
  for (size_t i = 3; i < out.size(); ++i) listed.push_back(out[i].substr(d.size() + 1));
  std::sort(listed.begin(), listed.end());
  // With both sides sorted the same plain way, equality means that no name was lost, doubled or
  // altered, whatever order the listing chose.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(listed, names);
}

// Tries each ordered pair of names, including a name with itself, so both directions of a
// comparison are covered. A key may decline to decide, but once it gives an answer, that answer
// must be the one of the system comparison.
TEST_F(DrawerItemsTest, KeyAnswersAsTheLogicalComparison) {
  // The ranks are built from the system's own comparison of single characters, so the keys follow
  // its character order.
  NaturalRanks ranks = MakeNaturalRanks([](wchar_t a, wchar_t b) { return ChrCmpIW(a, b); });
  for (const wchar_t* a : kOrderNames) {
    for (const wchar_t* b : kOrderNames) {
      std::vector<uint32_t> ka, kb;
      AppendNaturalKey(ranks, a, wcslen(a), ka);
      AppendNaturalKey(ranks, b, wcslen(b), kb);
      int c = CompareNaturalKeys(ka.data(), ka.size(), kb.data(), kb.size());
      // An undecided pair is not an error here; the pairs further down are the ones that must be
      // decided by their keys.
      if (c == kNaturalUndecided) continue;
      int want = StrCmpLogicalW(a, b);
      // StrCmpLogicalW promises only a sign, so its result is brought to -1, 0 or 1 before the two
      // are compared.
      EXPECT_EQ(c, want < 0 ? -1 : (want > 0 ? 1 : 0)) << testing::PrintToString(std::wstring(a)) << " "
                                                       << testing::PrintToString(std::wstring(b));
    }
  }
  // Plain names never reach the system comparison.
  for (auto pair : {std::make_pair(L"file2.txt", L"file10.txt"), std::make_pair(L"a.b", L"a_b"),
                    std::make_pair(L"a1", L"aC"), std::make_pair(L"Zeta", L"zeta9")}) {
    std::vector<uint32_t> ka, kb;
    AppendNaturalKey(ranks, pair.first, wcslen(pair.first), ka);
    AppendNaturalKey(ranks, pair.second, wcslen(pair.second), kb);
    // An undecided result would fail here too, which proves that the key alone settles these
    // pairs.
    EXPECT_EQ(CompareNaturalKeys(ka.data(), ka.size(), kb.data(), kb.size()), -1);
  }
}

TEST_F(DrawerItemsTest, CutListingKeepsTheFirstEntriesOfItsOrder) {
  std::wstring d = folder_ + L"\\many";
  CreateDirectoryW(d.c_str(), nullptr);
  // Created from 40 down to 1, so that keeping the first entries found, instead of the first in
  // sorted order, would not give file1 to file11.
  for (int i = 40; i >= 1; --i) WriteBytes(d + L"\\file" + std::to_wstring(i) + L".txt", "x");
  CreateDirectoryW((d + L"\\zdir").c_str(), nullptr);
  ListingKeep = 12;
  std::vector<std::wstring> out;
  bool cut = ListLocation(d, out);
  // The limit is a global: it is put back before any check, so a failure cannot leave later
  // listings cut short.
  ListingKeep = kListingMax;
  EXPECT_TRUE(cut);
  // The folder takes one of the 12 places, which leaves 11 for files: file1 to file11.
  std::vector<std::wstring> want = {d + L"\\zdir"};
  for (int i = 1; i <= 11; ++i) want.push_back(d + L"\\file" + std::to_wstring(i) + L".txt");
  EXPECT_EQ(out, want);
  EXPECT_NE(LogText(folder_).find(L"list cut at 12 path=" + d), std::wstring::npos);

  BrowseTo(d, false);
  // All 40 files and the one folder fit under the normal limit, so nothing is cut.
  EXPECT_EQ(DisplayRows.size(), 41u);
  EXPECT_FALSE(BrowseListingCut);
  ListingKeep = 20;
  // Lists the current place again under the lower limit, so the flag and the rows must both change
  // without a new navigation.
  RefreshBrowse();
  ListingKeep = kListingMax;
  EXPECT_TRUE(BrowseListingCut);
  EXPECT_EQ(DisplayRows.size(), 20u);
  ToggleBrowse();
  // Leaving the folder view clears the flag as well; otherwise it would describe a listing that is
  // no longer shown.
  EXPECT_FALSE(BrowseListingCut);
}

// Checks the rows of This PC first without and then with a folder history. The fixed part is the
// Quick access header and four known folders; recent folders follow between two rules, and drives
// come after them.
TEST_F(DrawerItemsTest, ThisPcSourcesAndRules) {
  std::vector<std::wstring> known;
  for (const KNOWNFOLDERID* id : {&FOLDERID_Desktop, &FOLDERID_Downloads, &FOLDERID_Documents, &FOLDERID_Pictures}) {
    known.push_back(KnownFolderPath(*id));
  }
  std::vector<std::wstring> out;
  ListLocation(L"::ThisPC", out);
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(out[0], L"::QuickAccess");
  EXPECT_EQ(std::vector<std::wstring>(out.begin() + 1, out.begin() + 5), known);
  for (const std::wstring& row : out) EXPECT_NE(row, L"::SectionRule");  // the prefix has no recent folders
  // Without recent folders there are no rules either, so the first drive follows directly at index
  // 5, after the header and the four known folders.
  EXPECT_EQ(out[5], L"C:\\");

  wchar_t appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
  // Of these five entries only the first and the last are expected back. The folder under the
  // application data, the drive root and the known folder that already has a row are left out,
  // while a folder that does not exist stays.
  FolderHistory = {folder_, std::wstring(appData) + L"\\Thing", L"C:\\", known[1], L"D:\\gone\\x"};
  ListLocation(L"::ThisPC", out);
  ASSERT_GE(out.size(), 9u);
  // Indexes 5 to 8 hold the opening rule, two recent folders and the closing rule; with the five
  // fixed rows before them that makes the 9 rows asserted above.
  std::vector<std::wstring> middle(out.begin() + 5, out.begin() + 9);
  EXPECT_EQ(middle, (std::vector<std::wstring>{L"::SectionRule", folder_, L"D:\\gone\\x", L"::SectionRule"}));
}

// A save dialog's history in the registry: the shell's own ID list of a folder is listed among the
// recent folders, and an entry whose items run on past their sizes (one seen in the wild) is skipped
// before the shell reads it.
TEST_F(DrawerItemsTest, ThisPcSkipsMalformedDialogHistory) {
  const wchar_t* keyName = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedPidlMRU";
  std::wstring recent = folder_ + L"\\saved here";
  ASSERT_TRUE(CreateDirectoryW(recent.c_str(), nullptr));
  PIDLIST_ABSOLUTE pidl = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHParseDisplayName(recent.c_str(), nullptr, &pidl, 0, nullptr)) && pidl);
  // The value starts with the program name in UTF-16 and its two-byte terminator; the folder's ID
  // list follows directly. The name is plain ASCII, so a zero high byte for each character is
  // enough.
  std::vector<uint8_t> good;
  for (wchar_t c : std::wstring(L"notes.exe")) good.insert(good.end(), {static_cast<uint8_t>(c), 0});
  good.insert(good.end(), {0, 0});
  const uint8_t* list = reinterpret_cast<const uint8_t*>(pidl);
  // ILGetSize counts the terminator of the list too, so the copied list is complete.
  good.insert(good.end(), list, list + ILGetSize(pidl));
  CoTaskMemFree(pidl);
  const char* badHex =
      "64006c006700320030002e00650078006500000011002f433a5c7da4c31f9537fde40d440a1100315d55349f800f0931638509ed7ae30000";
  std::vector<uint8_t> bad;
  for (const char* p = badHex; p[0] && p[1]; p += 2) bad.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
  const uint8_t order[] = {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The malformed entry sits beside the good one, so the test also shows that skipping it does not
  // end the reading of the rest.
  RegSetValueExW(key, L"0", 0, REG_BINARY, bad.data(), static_cast<DWORD>(bad.size()));
  RegSetValueExW(key, L"1", 0, REG_BINARY, good.data(), static_cast<DWORD>(good.size()));
  RegSetValueExW(key, L"MRUListEx", 0, REG_BINARY, order, sizeof order);
  RegCloseKey(key);
  std::vector<std::wstring> out;
  ListLocation(L"::ThisPC", out);
  // Deleted before the first ASSERT: a failure would otherwise leave a recent folder behind, and
  // the This PC test above expects none.
  RegDeleteTreeW(HKEY_CURRENT_USER, keyName);
  auto rule = std::find(out.begin(), out.end(), L"::SectionRule");
  ASSERT_NE(rule, out.end());
  // Makes sure that two more rows follow the rule before they are read through the iterator.
  ASSERT_LT(rule + 2, out.end());
  EXPECT_EQ(rule[1], recent);
  EXPECT_EQ(rule[2], L"::SectionRule");
}

// Follows one path through the navigation calls and watches the back stack: a move that is asked
// to remember pushes the place it leaves, and going back takes the last one off.
TEST_F(DrawerItemsTest, NavigationTable) {
  std::wstring a = folder_ + L"\\a", b = a + L"\\b";
  CreateDirectoryW(a.c_str(), nullptr);
  CreateDirectoryW(b.c_str(), nullptr);
  WriteBytes(b + L"\\f.txt", "x");

  BrowseTo(b, false);
  EXPECT_EQ(BrowsePath, b);
  EXPECT_EQ(DisplayRows, (std::vector<std::wstring>{b + L"\\f.txt"}));
  EXPECT_TRUE(BrowseBackStack.empty());
  BrowseTo(b, true);  // the same place: nothing pushed
  EXPECT_TRUE(BrowseBackStack.empty());
  // Going up is a move like any other: it pushes b before a is shown.
  GoUp();
  EXPECT_EQ(BrowsePath, a);
  EXPECT_EQ(BrowseBackStack, (std::vector<std::wstring>{b}));
  ActivateBrowseItem(0);  // the folder row b
  EXPECT_EQ(BrowsePath, b);
  // The stack now holds b and then a, since opening a folder row also pushes the place that was
  // left.
  EXPECT_EQ(BrowseBackStack.size(), 2u);
  GoBack();
  EXPECT_EQ(BrowsePath, a);

  BrowseTo(L"C:\\", true);
  // Above a drive root comes This PC, not an empty path.
  GoUp();
  EXPECT_EQ(BrowsePath, L"::ThisPC");
  EXPECT_EQ(DisplayRows.front(), L"::QuickAccess");
  size_t depth = BrowseBackStack.size();
  GoUp();  // nothing above This PC
  EXPECT_EQ(BrowsePath, L"::ThisPC");
  // A move that leads nowhere must not push either, or going back would seem to do nothing once.
  EXPECT_EQ(BrowseBackStack.size(), depth);
  ActivateBrowseItem(0);  // the Quick access header does nothing
  EXPECT_EQ(BrowsePath, L"::ThisPC");

  BrowseBackStack.clear();
  GoBack();  // empty stack: back to the drawer view
  EXPECT_TRUE(BrowsePath.empty());
  EXPECT_TRUE(DisplayRows.empty());
}

TEST_F(DrawerItemsTest, OpenParentSelectsTheItem) {
  std::wstring d = folder_ + L"\\many";
  CreateDirectoryW(d.c_str(), nullptr);
  for (int i = 0; i < 10; ++i) WriteBytes(d + L"\\f" + std::to_wstring(i) + L".txt", "x");
  // The name is given in another case than on disk; the row must be found all the same.
  OpenParentAndSelect(d + L"\\F7.TXT");
  EXPECT_EQ(BrowsePath, d);
  ASSERT_EQ(RowSelected.size(), 10u);
  // With f0 to f9 in order, the row index equals the digit in the name, so f7.txt is row 7, and
  // the selection anchor must be that row as well.
  EXPECT_EQ(RowSelected[7], 1);
  EXPECT_EQ(SelectionAnchor, 7);
  EXPECT_EQ(ScrollRow, 4);
  EXPECT_NE(LogText(folder_).find(L"rows=10 hit=1"), std::wstring::npos);
}

TEST_F(DrawerItemsTest, HistoriesRoundTripThroughTheIni) {
  std::wstring music = folder_ + L"\\\u97f3\u4e50", docs = folder_ + L"\\Docs \u00e9";
  CreateDirectoryW(music.c_str(), nullptr);
  CreateDirectoryW(docs.c_str(), nullptr);
  PushBrowseHistory(music);
  PushBrowseHistory(docs);
  // Pushing a known folder again moves it to the front instead of adding it twice, so the history
  // reads music, docs.
  PushBrowseHistory(music);
  PushQueryHistory(L"\u62a5\u544a re:q[0-9]");
  PushQueryHistory(L"notes");
  ASSERT_TRUE(SaveDrawersIni());
  // Emptied first, so that what is compared below can only have come from the ini file.
  FolderHistory.clear();
  QueryHistory.clear();
  LoadDrawersIni();
  EXPECT_EQ(FolderHistory, (std::vector<std::wstring>{music, docs}));
  // The newest query comes first. The other one carries Chinese text, a colon and brackets through
  // the file unchanged.
  EXPECT_EQ(QueryHistory, (std::vector<std::wstring>{L"notes", L"\u62a5\u544a re:q[0-9]"}));
}

std::wstring StandInWindowFolder() { return L"C:\\users"; }

// Walks through the sources of the quick view folder in order of precedence: a usable history
// entry wins, and the folder of an open window is asked for only without one.
TEST_F(DrawerItemsTest, QuickViewChain) {
  // Without ShellWindows (as under Wine) the failure is logged and the chain goes on.
  QuickViewSources = kRealQuickViewSources;
  LastFolder = L"C:\\nowhere";
  RefreshQuickViewFolder();
  std::wstring log = LogText(folder_);
  bool noShellWindows = log.find(L"sw coinit fail hr=") != std::wstring::npos;
  // Checked only where the shell's window list is missing: elsewhere an open window could rightly
  // supply another folder.
  if (noShellWindows) {
    EXPECT_EQ(LastFolder, L"C:\\nowhere");  // nothing else in the prefix knows a folder
  }

  QuickViewSources.openWindowFolder = StandInWindowFolder;
  RefreshQuickViewFolder();
  EXPECT_EQ(LastFolder, L"C:\\users");
  EXPECT_NE(LogText(folder_).find(L"quick view (hint) -> C:\\users"), std::wstring::npos);

  // A usable history entry comes first; LastFolder in the history is kept.
  FolderHistory = {folder_ + L"\\gone", folder_};
  RefreshQuickViewFolder();
  EXPECT_EQ(LastFolder, folder_);
  // A call through the null pointer would crash the test, so passing proves that this source was
  // not consulted.
  QuickViewSources.openWindowFolder = nullptr;  // must not be asked now
  RefreshQuickViewFolder();
  EXPECT_EQ(LastFolder, folder_);
}

TEST_F(DrawerItemsTest, RevealTemplateGetsExactArguments) {
  // The folder and file names contain the placeholders themselves, blanks and quotes. Text that
  // was filled in must not be expanded a second time, and the unquoted {dir} of the template must
  // still arrive as one argument.
  std::wstring sub = folder_ + L"\\{dir} & 'x'";
  CreateDirectoryW(sub.c_str(), nullptr);
  std::wstring file = sub + L"\\{file} \u00e9.txt";
  WriteBytes(file, "x");
  SetRevealTemplate(L"\"" + Recorder() + L"\" --select \"{file}\" {dir}");
  RevealInFileManager({file});
  // The recorder saw the argument split that a real program would see, so this compares the
  // finished command line and not the text that was built.
  EXPECT_EQ(RecordedArgv(record_), (std::vector<std::wstring>{Recorder(), L"--select", file, sub}));

  // An item directly in a drive root: its folder is the root, with its back-slash, never "::ThisPC".
  SetRevealTemplate(Recorder() + L" {dir} {file}");
  RevealInFileManager({L"C:\\x.txt"});
  EXPECT_EQ(RecordedArgv(record_), (std::vector<std::wstring>{Recorder(), L"C:\\", L"C:\\x.txt"}));
  RevealInFileManager({L"::ThisPC"});
  // A special location has no file to reveal, so no program is started and no record appears.
  EXPECT_FALSE(Exists(record_));

  // Opening a folder: the template's program with the folder alone.
  OpenFolderInFileManager(nullptr, L"C:\\");
  // The options and the file placeholder of the template are dropped; only its program is used.
  EXPECT_EQ(RecordedArgv(record_), (std::vector<std::wstring>{Recorder(), L"C:\\"}));
  std::wstring log = LogText(folder_);
  EXPECT_NE(log.find(L"reveal exe=[argv_recorder.exe] cmd=["), std::wstring::npos);
  EXPECT_NE(log.find(L"reveal launch pid="), std::wstring::npos);
}

// A registered command as a file manager might leave it: %1 becomes the folder and %* adds
// nothing, which gives the three arguments checked below.
std::wstring RecorderHandler() { return L"\"" + Recorder() + L"\" /open \"%1\" %*"; }
// Written in mixed case with Explorer's own placeholders, so it has to be recognised by its
// program name regardless of case.
std::wstring ExplorerHandler() { return L"C:\\windows\\Explorer.EXE /idlist,%I,%L"; }

TEST_F(DrawerItemsTest, FolderHandlerAndMissingPrograms) {
  RevealSources.folderHandler = RecorderHandler;
  OpenFolderInFileManager(nullptr, folder_);
  EXPECT_EQ(RecordedArgv(record_), (std::vector<std::wstring>{Recorder(), L"/open", folder_}));

  // A template whose program is missing still opens folders through the handler ...
  SetRevealTemplate(L"C:\\no\\such.exe {file}");
  OpenFolderInFileManager(nullptr, L"D:\\");
  EXPECT_EQ(RecordedArgv(record_), (std::vector<std::wstring>{Recorder(), L"/open", L"D:\\"}));
  // ... and revealing with it only logs the failure.
  RevealInFileManager({folder_ + L"\\x.txt"});
  EXPECT_NE(LogText(folder_).find(L"reveal launch failed err="), std::wstring::npos);

  // A program named without a folder is not looked for in the current folder.
  std::wstring here = BinFolder();
  // The recorder lies in the current folder from here on, so a search that included it would find
  // the program.
  SetCurrentDirectoryW(here.c_str());
  SetRevealTemplate(L"argv_recorder {file}");
  RevealInFileManager({folder_ + L"\\x.txt"});
  // Gives a wrongly started recorder time to write; without the wait the check could pass before
  // the record exists.
  Sleep(300);
  EXPECT_FALSE(Exists(record_));

  // The template goes before the handler, so it must be gone for the Explorer case to be reached
  // at all.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\Orvella", L"RevealTemplate");
  RevealSources.folderHandler = ExplorerHandler;  // Explorer: the shell shows it, the handler is not run
  OpenFolderInFileManager(nullptr, folder_);
  Sleep(300);
  EXPECT_FALSE(Exists(record_));
  // The shell's window would stay in the prefix for the later tests: close it once it shows.
  WaitUntil([] { return !WindowsOfClass(L"ExplorerWClass").empty() || !WindowsOfClass(L"CabinetWClass").empty(); },
            5000);
  CloseAll(L"ExplorerWClass");
  CloseAll(L"CabinetWClass");
}

TEST_F(DrawerItemsTest, OpenFailureIsLoggedAndKeepsThePanel) {
  std::wstring file = folder_ + L"\\x.nothing-opens-this";
  WriteBytes(file, "x");
  EXPECT_FALSE(OpenItem(file));
  // 31 is SE_ERR_NOASSOC: no program is registered for this extension.
  EXPECT_NE(LogText(folder_).find(L"open failed err=31 path=" + file), std::wstring::npos);
  // The file's folder enters the history although the open failed.
  EXPECT_EQ(FolderHistory.front(), folder_);
}

// Names the usual path forms would drop a last "." or " " from: made, read, listed, opened and given
// to the shell by their exact names.
TEST_F(DrawerItemsTest, NamesEndingInADotOrABlankAreReachedByTheirExactName) {
  const std::wstring dotted = folder_ + L"\\trailing dot.txt.", blank = folder_ + L"\\trailing blank.txt ",
                     odd = folder_ + L"\\odd folder.";
  for (const std::wstring& file : {dotted, blank}) {
    HANDLE h = CreateFileW((L"\\\\?\\" + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
  }
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + odd).c_str(), nullptr));
  WriteBytes(L"\\\\?\\" + odd + L"\\inner.txt", "x");
  for (const std::wstring& file : {dotted, blank}) {
    HANDLE h = OpenForReadKeepAccessTime(file);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << testing::PrintToString(file);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    // The shell's item of the file, for the context menu, a drag and a reveal.
    PIDLIST_ABSOLUTE list = nullptr;
    ASSERT_EQ(ExactItemIdList(file, &list), 0u) << testing::PrintToString(file);
    wchar_t back[MAX_PATH] = {};
    SHGetPathFromIDListW(list, back);
    // Reading the path back out of the ID list shows that the item stands for the exact name, with
    // its last character kept.
    EXPECT_EQ(std::wstring(back), file);
    ILFree(list);
    // The shell would open the look-alike, and the type has no command line to be given the exact name.
    EXPECT_FALSE(OpenItem(file));
    // The log carries a dedicated code, which tells this refusal apart from an error that the
    // shell reports.
    EXPECT_NE(LogText(folder_).find(L"open failed err=" + std::to_wstring(kErrorNameNotExact) + L" path=" + file),
              std::wstring::npos)
        << LogText(folder_);
  }
  EXPECT_TRUE(IsRealDirectory(odd));
  EXPECT_TRUE(IsUsablePath(odd));
  std::vector<std::wstring> out;
  ListLocation(odd, out);
  // The paths come back in the usual form, without the prefix used to create them.
  EXPECT_EQ(out, (std::vector<std::wstring>{odd + L"\\inner.txt"}));
  ListLocation(folder_, out);
  for (const std::wstring& want : {dotted, blank, odd}) {
    EXPECT_NE(std::find(out.begin(), out.end(), want), out.end()) << testing::PrintToString(want);
  }
}

// A data object that holds one CF_HDROP block, as a drag from a file manager would.
class HDropData : public IDataObject {
 public:
  // Lays out one block: the DROPFILES header, each path with its terminator, and one more zero
  // that ends the list. That last zero is why the count starts at 1: paths of 3 and 5 characters
  // need 1 + 4 + 6 = 11 characters.
  explicit HDropData(const std::vector<std::wstring>& paths) {
    size_t chars = 1;
    for (const std::wstring& p : paths) chars += p.size() + 1;
    size_t bytes = sizeof(DROPFILES) + chars * sizeof(wchar_t);
    memory_ = GlobalAlloc(GHND, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory_));
    // The offset from the start of the block to the first path, which here follows the header
    // directly.
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(header + 1);
    for (const std::wstring& p : paths) {
      memcpy(text, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
      text += p.size() + 1;
    }
    *text = 0;
    GlobalUnlock(memory_);
  }
  ~HDropData() { GlobalFree(memory_); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are fixed because the object lives in the test's own scope: a release by the drop
  // target must never destroy it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Hands out a copy, because the receiver owns the medium: with a null pUnkForRelease,
  // ReleaseStgMedium frees the block. Giving out the member itself would have it freed twice.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    SIZE_T size = GlobalSize(memory_);
    HGLOBAL copy = GlobalAlloc(GHND, size);
    memcpy(GlobalLock(copy), GlobalLock(memory_), size);
    GlobalUnlock(copy);
    GlobalUnlock(memory_);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  // A receiver that depended on this answer would see no files; the data is offered through
  // GetData alone.
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  HGLOBAL memory_ = nullptr;
};

// Drops five paths on the drawer folder and checks each outcome: a free name is found next to
// existing files, a folder is copied with its contents, and nothing already there changes.
TEST_F(DrawerItemsTest, DropCopiesUnderFreeNamesAndNeverOverwrites) {
  std::wstring from = folder_ + L"\\from", into = folder_ + L"\\into";
  CreateDirectoryW(from.c_str(), nullptr);
  CreateDirectoryW(into.c_str(), nullptr);
  CreateDirectoryW((from + L"\\sub").c_str(), nullptr);
  WriteBytes(from + L"\\a.txt", "new a");
  WriteBytes(from + L"\\b.txt", "b");
  WriteBytes(from + L"\\sub\\inner.txt", "inner");
  WriteBytes(into + L"\\a.txt", "old a");
  WriteBytes(into + L"\\a (2).txt", "old a2");
  // A file bears the name of the dropped folder, so a folder too must move on to a free name.
  WriteBytes(into + L"\\sub", "a file named sub");
  WriteBytes(into + L"\\here.txt", "here");
  DrawerRoot = into;
  // Three of these can be copied. The fourth already lies in the target folder and the last does
  // not exist, which gives the "3 of 5" in the log.
  HDropData data({from + L"\\a.txt", from + L"\\b.txt", from + L"\\sub", into + L"\\here.txt", from + L"\\gone.txt"});
  DWORD effect = 0;
  IDropTarget* target = DrawerDropTarget();
  POINTL pt = {0, 0};
  ASSERT_EQ(target->DragEnter(&data, 0, pt, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_TRUE(FilesDraggedOver);
  ASSERT_EQ(target->Drop(&data, 0, pt, &effect), S_OK);
  EXPECT_FALSE(FilesDraggedOver);
  // The copying goes on after Drop has returned, so the files can be checked only after this wait.
  ASSERT_TRUE(WaitForDropCopies(20000));
  EXPECT_EQ(ReadAllBytes(into + L"\\a.txt"), "old a");
  EXPECT_EQ(ReadAllBytes(into + L"\\a (2).txt"), "old a2");
  // The plain name and number 2 are both taken, so the copy gets number 3, placed before the
  // extension.
  EXPECT_EQ(ReadAllBytes(into + L"\\a (3).txt"), "new a");
  EXPECT_EQ(ReadAllBytes(into + L"\\b.txt"), "b");
  EXPECT_EQ(ReadAllBytes(into + L"\\sub"), "a file named sub");
  EXPECT_EQ(ReadAllBytes(into + L"\\sub (2)\\inner.txt"), "inner");
  EXPECT_FALSE(Exists(into + L"\\here (2).txt"));  // already in the drawer folder
  // The source is still there: a drop copies and does not move.
  EXPECT_EQ(ReadAllBytes(from + L"\\a.txt"), "new a");
  EXPECT_NE(LogText(folder_).find(L"drop copied=3 of 5 into " + into), std::wstring::npos);
  // No dialog was left behind.
  EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr);

  // Paths longer than 260 characters come out whole.
  std::wstring longPath = L"C:\\" + std::wstring(300, L'n') + L".txt";
  HDropData big({longPath, L"C:\\short.txt"});
  FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium = {};
  ASSERT_EQ(big.GetData(&format, &medium), S_OK);
  auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
  EXPECT_EQ(DroppedPaths(drop), (std::vector<std::wstring>{longPath, L"C:\\short.txt"}));
  GlobalUnlock(medium.hGlobal);
  // Frees the copy that GetData made; the block inside the data object is left to its destructor.
  ReleaseStgMedium(&medium);

  unsigned long refs = target->AddRef();
  // AddRef returns the count it has reached, so the matching release must give one less, whatever
  // the count was before.
  EXPECT_EQ(target->Release(), refs - 1);
  // Starts as a non-null value, so the check below shows that a refused interface clears the
  // pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(target->QueryInterface(IID_IDataObject, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(target->QueryInterface(IID_IDropTarget, nullptr), E_POINTER);
}

}  // namespace
