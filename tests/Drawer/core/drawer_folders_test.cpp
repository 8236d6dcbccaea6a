// The scan of real folders, the drawer folders, the last-write cache, the picker and the watcher.
#include "Drawer/core/drawer_folders.h"

#include <gtest/gtest.h>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/visible_items.h"
#include "tests/Drawer/core/drawer_files.h"

using namespace drawertest;

namespace {

// Gives "name:category " for each item, so a failed count shows what the scan really took in.
std::wstring Names(const std::vector<DrawerItem>& items) {
  std::wstring out;
  for (const DrawerItem& item : items) out += item.name + L":" + std::to_wstring(item.category) + L" ";
  return out;
}

bool Has(const std::vector<DrawerItem>& items, const std::wstring& name) {
  for (const DrawerItem& item : items) {
    if (item.name == name) return true;
  }
  return false;
}

// Each test gets its own scratch folder and three tabs: an inbox with category -1, documents with
// 0 and images with 1. The tabs, the items and the root are globals of the drawer, so they are set
// before and emptied after each test; otherwise one test's folder would show up in the next.
class DrawerFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = NewScratchFolder(L"drawer_folders_test");
    AllItems.clear();
    DrawerTabs = {{L"Inbox", 0xD47800, -1, {}}, {L"Documents", 0, 0, {}}, {L"Images", 0, 1, {}}};
  }
  void TearDown() override {
    DrawerRoot.clear();
    DrawerTabs.clear();
    AllItems.clear();
    // The picker test swaps this hook for a canned answer; the real dialog is put back here even
    // if that test fails halfway.
    FolderDialog = ShowFolderDialog;
    RemoveTree(root_);
  }
  void File(const std::wstring& name, const std::string& bytes = "x", DWORD attributes = 0) {
    // A failed ASSERT leaves just this helper, not the test that called it, though the test is
    // still marked as failed.
    ASSERT_TRUE(WriteBytes(root_ + L"\\" + name, bytes));
    if (attributes) SetFileAttributesW((root_ + L"\\" + name).c_str(), attributes);
  }
  std::wstring root_;
};

// Eleven entries are made and five must be skipped, which leaves six: four that the documents and
// images tabs claim, and setup.exe and the folder, which fall to the inbox.
TEST_F(DrawerFolders, ScanSkipsAndSplitsIntoDrawers) {
  File(L"report.docx", "12345");
  File(L"photo.JPG");
  File(L"setup.exe");
  CreateDirectoryW((root_ + L"\\notes").c_str(), nullptr);
  File(L"desktop.ini");
  File(L"hidden.txt", "x", FILE_ATTRIBUTE_HIDDEN);
  File(L"sys.txt", "x", FILE_ATTRIBUTE_SYSTEM);
  File(L"movie.mp4.crdownload");
  File(L"a.TMP");
  File(L"page.html", "<script src=\"app.js\"></script>");
  File(L"saved.htm", "<!-- saved from url=(0014)about:internet --><script src=\"a.js\">");

  DrawerRoot = root_;
  ItemsGeneration = 7;
  RescanDrawer();
  // A rescan raises the generation by exactly one, from 7 to 8, which tells holders of older items
  // that the list was replaced.
  EXPECT_EQ(ItemsGeneration, 8u);
  EXPECT_EQ(AllItems.size(), 6u) << Names(AllItems);
  for (const wchar_t* skipped : {L"desktop.ini", L"hidden.txt", L"sys.txt", L"movie.mp4.crdownload", L"a.TMP"}) {
    EXPECT_FALSE(Has(AllItems, skipped)) << skipped;
  }
  for (const DrawerItem& item : AllItems) {
    EXPECT_EQ(item.path, root_ + L"\\" + item.name);
    if (item.name == L"report.docx") { EXPECT_EQ(item.size, 5u); }
    // Both pages load a script, but the one that opens with the "saved from url" mark gets no
    // sub-kind, while the plain one gets 4.
    if (item.name == L"page.html") { EXPECT_EQ(item.subKind, 4); }
    if (item.name == L"saved.htm") { EXPECT_EQ(item.subKind, -1); }
    if (item.name == L"notes") { EXPECT_EQ(item.category, 6); }
  }
  EXPECT_EQ(DrawerTabs[1].items.size(), 3u) << Names(DrawerTabs[1].items);  // report, page, saved
  ASSERT_EQ(DrawerTabs[2].items.size(), 1u);
  EXPECT_EQ(DrawerTabs[2].items[0].name, L"photo.JPG");
  EXPECT_TRUE(Has(DrawerTabs[0].items, L"setup.exe"));
  EXPECT_TRUE(Has(DrawerTabs[0].items, L"notes"));

  // Once a tab asks for category 6, folders belong to it and must leave the inbox on the next
  // scan.
  DrawerTabs.push_back({L"Folders", 0, 6, {}});
  RescanDrawer();
  EXPECT_FALSE(Has(DrawerTabs[0].items, L"notes"));
  EXPECT_TRUE(Has(DrawerTabs[3].items, L"notes"));
}

// With no root set, the folders are the user's desktop and then the public one, in that order. A
// root replaces both.
TEST_F(DrawerFolders, TheFoldersAreTheDesktopsOrTheDrawerRoot) {
  std::vector<std::wstring> desktops = GetDrawerFolders();
  ASSERT_EQ(desktops.size(), 2u);
  EXPECT_EQ(desktops[0], KnownFolderPath(FOLDERID_Desktop));
  EXPECT_EQ(desktops[1], KnownFolderPath(FOLDERID_PublicDesktop));
  DrawerRoot = root_;
  EXPECT_EQ(GetDrawerFolders(), std::vector<std::wstring>{root_});
  // An empty name and a missing folder both add nothing; in particular the empty one must not end
  // up scanning some other place.
  ScanFolderItems(L"");
  ScanFolderItems(root_ + L"\\missing");
  EXPECT_TRUE(AllItems.empty());
}

// A time of 0 stands for a file that could not be read, and it is cached like any other answer. So
// a file created later, or one whose time changes, is seen after the cache is cleared and not
// before.
TEST_F(DrawerFolders, LastWriteTimesAreCachedUntilCleared) {
  std::wstring path = root_ + L"\\f.txt";
  EXPECT_EQ(GetLastWriteTimeCached(path), 0u);
  File(L"f.txt");
  EXPECT_EQ(GetLastWriteTimeCached(path), 0u);  // the failure stays cached
  ClearLastWriteCache();
  uint64_t first = GetLastWriteTimeCached(path);
  EXPECT_NE(first, 0u);
  HANDLE f = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // FILETIME holds the low half first, so this sets the high half, and the cache gives it back as
  // 0x01C00000 shifted up by 32 bits.
  FILETIME older = {0, 0x01C00000};
  SetFileTime(f, nullptr, nullptr, &older);
  CloseHandle(f);
  EXPECT_EQ(GetLastWriteTimeCached(path), first);
  ClearLastWriteCache();
  EXPECT_EQ(GetLastWriteTimeCached(path), 0x01C00000ull << 32);
}

// Counts the reads and passes them on to the real function, so results stay true while the test
// can tell whether the disk was asked.
int diskQueries = 0;
BOOL CountingAttributes(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  ++diskQueries;
  return ReadFileAttributesFromDisk(path, data);
}

void SetWriteTime(const std::wstring& path, uint32_t high) {
  HANDLE f = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME time = {0, high};
  SetFileTime(f, nullptr, nullptr, &time);
  CloseHandle(f);
}

// The view holds indexes into the tab's items, not items. The names are looked up in tab 1, so
// this fits just while that tab is the current one.
std::wstring ShownNames() {
  std::wstring out;
  for (int32_t i : ViewIndex) out += DrawerTabs[1].items[static_cast<size_t>(i)].name + L" ";
  return out;
}

// The scan already learns each write time, so sorting the view by time should need no further
// reads. The counter goes in after the first scan and must still be 0 after a second scan and two
// rebuilds.
TEST_F(DrawerFolders, RebuildsAfterARescanAskTheDiskNothing) {
  File(L"a.txt");
  File(L"b.txt");
  File(L"c.txt");
  SetWriteTime(root_ + L"\\a.txt", 0x01D00003);
  SetWriteTime(root_ + L"\\b.txt", 0x01D00001);
  SetWriteTime(root_ + L"\\c.txt", 0x01D00002);
  DrawerRoot = root_;
  ClearLastWriteCache();
  RescanDrawer();
  ReadFileAttributes = CountingAttributes;
  diskQueries = 0;
  auto keptWriteTime = ViewWriteTime;
  ViewWriteTime = GetLastWriteTimeCached;
  CurrentTab = 1;  // Documents
  // Marks the cached view as stale, so the rebuild does its work even if an earlier test left a
  // matching key.
  ViewCacheKey.valid = false;
  RebuildVisibleItems();
  // Newest comes first: the high halves end in 3 for a, 2 for c and 1 for b.
  EXPECT_EQ(ShownNames(), L"a.txt c.txt b.txt ");
  for (const DrawerItem& item : DrawerTabs[1].items) {
    if (item.name == L"b.txt") {
      EXPECT_EQ(item.writeTime, 0x01D00001ull << 32);
    }
  }
  // One file changes; the folder-changed path empties the cache and rescans.
  SetWriteTime(root_ + L"\\b.txt", 0x01D00009);
  // The cache is emptied before the rescan, since the old time of b.txt would otherwise still be
  // there. With 9 as its new time, b.txt moves to the front.
  ClearLastWriteCache();
  RescanDrawer();
  RebuildVisibleItems();
  EXPECT_EQ(ShownNames(), L"b.txt a.txt c.txt ");
  EXPECT_EQ(diskQueries, 0);
  // A path no scan saw still goes to the disk, once.
  GetLastWriteTimeCached(root_ + L"\\elsewhere.txt");
  // The second call is answered from the cache, so the count stops at 1.
  GetLastWriteTimeCached(root_ + L"\\elsewhere.txt");
  EXPECT_EQ(diskQueries, 1);
  ReadFileAttributes = ReadFileAttributesFromDisk;
  ViewWriteTime = keptWriteTime;
  CurrentTab = -1;
  ViewCacheKey.valid = false;
}

std::wstring AskedTitle, AskedStart;
std::wstring Answer;
// Takes the dialog's place: it records the title and start folder it was given and returns
// whatever the test put in `Answer`, where empty means cancelled.
std::wstring AnswerDialog(HWND, const std::wstring& title, const std::wstring& start) {
  AskedTitle = title;
  AskedStart = start;
  return Answer;
}

TEST_F(DrawerFolders, PickerOpensAtTheFirstDrawerFolder) {
  FolderDialog = AnswerDialog;
  DrawerRoot = root_;
  Answer = L"D:\\Chosen";
  EXPECT_EQ(PickDrawerFolder(nullptr), L"D:\\Chosen");
  EXPECT_EQ(AskedTitle, L"Select drawer folder");
  EXPECT_EQ(AskedStart, root_);
  Answer.clear();
  EXPECT_EQ(PickDrawerFolder(nullptr), L"");
}

// The real dialog: a helper thread finds it and cancels it.
TEST_F(DrawerFolders, CancellingTheRealPickerGivesNothing) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  DrawerRoot = root_;
  // The picker blocks this thread while its dialog is open, so another thread must close it, and
  // needs this id to find the windows that belong here.
  DWORD self = GetCurrentThreadId();
  HANDLE canceller = CreateThread(
      nullptr, 0,
      [](void* thread) -> DWORD {
        // Looks every 20 ms for up to 500 rounds, about 10 seconds, which is less than the 15
        // seconds the test waits for this thread below.
        for (int i = 0; i < 500; ++i) {
          Sleep(20);
          HWND dialog = nullptr;
          EnumThreadWindows(
              static_cast<DWORD>(reinterpret_cast<uintptr_t>(thread)),
              [](HWND w, LPARAM out) -> BOOL {
                if (!IsWindowVisible(w)) return TRUE;
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
              },
              reinterpret_cast<LPARAM>(&dialog));
          if (dialog) {
            // Posted as if Cancel had been pressed; posting does not wait for the dialog to handle
            // it.
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return 1;
          }
        }
        return 0;
      },
      reinterpret_cast<void*>(static_cast<uintptr_t>(self)), 0, nullptr);
  EXPECT_EQ(PickDrawerFolder(nullptr), L"");
  WaitForSingleObject(canceller, 15000);
  DWORD found = 0;
  GetExitCodeThread(canceller, &found);
  EXPECT_EQ(found, 1u);  // the dialog was really shown
  CloseHandle(canceller);
  CoUninitialize();
}

// Counts the watcher's notices that reach a window of this thread within `ms`.
int NoticesWithin(DWORD ms) {
  // Messages are fetched just for the calling thread's windows, so the thread that created
  // MainWindow must call this. It runs for the whole time, even after a first notice, and so also
  // clears leftovers before the next check. The unsigned difference stays right when the tick
  // count wraps.
  int count = 0;
  DWORD begin = GetTickCount();
  MSG msg;
  while (GetTickCount() - begin < ms) {
    while (PeekMessageW(&msg, MainWindow, WM_APP_DIR_CHANGED, WM_APP_DIR_CHANGED, PM_REMOVE)) ++count;
    Sleep(20);
  }
  return count;
}

// A new file, a new folder and a rename must each be noticed. The checks ask for at least one
// notice, as Windows may report a single change more than once.
TEST_F(DrawerFolders, TheWatcherPostsForNewFilesAndFolders) {
  MainWindow = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(MainWindow);
  DrawerRoot = root_;
  StartFolderWatch();
  // Gives the watching thread time to start; a file made before that could go unnoticed.
  Sleep(300);
  EXPECT_EQ(NoticesWithin(200), 0);
  File(L"new.txt");
  EXPECT_GE(NoticesWithin(1500), 1);
  CreateDirectoryW((root_ + L"\\sub").c_str(), nullptr);
  EXPECT_GE(NoticesWithin(1500), 1);
  MoveFileW((root_ + L"\\sub").c_str(), (root_ + L"\\renamed").c_str());
  EXPECT_GE(NoticesWithin(1500), 1);
  File(L"renamed\\deep.txt");  // sub-folders are not watched
  EXPECT_EQ(NoticesWithin(600), 0);
  StartFolderWatch();  // a restart replaces the thread
  StopFolderWatch();
  File(L"after.txt");
  EXPECT_EQ(NoticesWithin(600), 0);
  StopFolderWatch();  // twice is harmless
  DestroyWindow(MainWindow);
  MainWindow = nullptr;
}

// Two folders tell the cases apart: a file in the new root must bring no notice, while one in the
// old root still must.
TEST_F(DrawerFolders, TheWatcherKeepsTheFoldersItWasStartedWith) {
  MainWindow = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(MainWindow);
  std::wstring other = NewScratchFolder(L"drawer_folders_other");
  DrawerRoot = root_;
  StartFolderWatch();
  DrawerRoot = other;  // changed without a restart: the running watcher does not follow
  Sleep(300);
  EXPECT_EQ(NoticesWithin(200), 0);
  ASSERT_TRUE(WriteBytes(other + L"\\elsewhere.txt", "x"));
  EXPECT_EQ(NoticesWithin(600), 0);
  File(L"here.txt");
  EXPECT_GE(NoticesWithin(1500), 1);
  StopFolderWatch();
  DestroyWindow(MainWindow);
  MainWindow = nullptr;
  RemoveTree(other);
}

}  // namespace
