/*
 * Checks the rules that turn folder entries into drawer items and deal them out to tabs, with
 * made-up names and no disk access. Entries are first judged for skipping, then made into items
 * with a category, and then split so that the inbox keeps what no other tab claims. The largest
 * test refills the same lists over and over, sharing one spare list, and compares them with lists
 * built from nothing. The last one covers the spacing of folder-change notices.
 */
#include "Drawer/core/drawer_split.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

// Case does not matter, as Desktop.INI and a.TMP show. An ending counts when a name stands before
// it: a.TMP is skipped, but .tmp and part are kept. The last row shows that the ending rules out a
// folder as well.
TEST(DrawerSplit, SkipsHiddenSystemAndUnfinishedEntries) {
  struct Case {
    const wchar_t* name;
    uint32_t attributes;
    bool skipped;
  } cases[] = {{L"report.docx", 0x20, false},   {L"secret.txt", kAttributeHidden, true},
               {L"sys.dat", kAttributeSystem, true}, {L".", kAttributeDirectory, true},
               {L"..", kAttributeDirectory, true},   {L"Desktop.INI", 0, true},
               {L"thumbs.db", 0, true},              {L"movie.mp4.crdownload", 0, true},
               {L"a.TMP", 0, true},                  {L".tmp", 0, false},
               {L"x.part", 0, true},                 {L"y.download", 0, true},
               {L"notes", kAttributeDirectory, false}, {L"part", 0, false},
               {L".caskel-copy-12-3.part", kAttributeDirectory, true}};
  for (const Case& c : cases) EXPECT_EQ(IsSkippedEntry(c.name, c.attributes), c.skipped) << c.name;
}

TEST(DrawerSplit, ItemsTakeTheirTypeRow) {
  DrawerItem doc = MakeDrawerItem(L"C:\\D\\", L"Report.DOCX", 0x20, 5ull << 32);
  EXPECT_EQ(doc.path, L"C:\\D\\Report.DOCX");
  EXPECT_EQ(doc.size, 5ull << 32);
  EXPECT_EQ(doc.category, 0);
  EXPECT_EQ(doc.subKind, 0);
  EXPECT_EQ(doc.typeRow, 1);
  DrawerItem folder = MakeDrawerItem(L"C:\\D\\", L"photos.png", kAttributeDirectory, 99);
  EXPECT_EQ(folder.category, 6);
  EXPECT_EQ(folder.size, 0u);
  EXPECT_EQ(folder.typeRow, -1);
  DrawerItem other = MakeDrawerItem(L"C:\\D\\", L"Makefile", 0, 3);
  EXPECT_EQ(other.category, 7);
  EXPECT_EQ(other.subKind, -1);
  // A drive root already ends in a backslash and must not get a second one.
  EXPECT_EQ(WithTrailingBackslash(L"C:\\D"), L"C:\\D\\");
  EXPECT_EQ(WithTrailingBackslash(L"C:\\"), L"C:\\");
}

std::wstring Names(const DrawerTab& tab) {
  std::wstring out;
  for (const DrawerItem& item : tab.items) out += item.name + L" ";
  return out;
}

// Items keep their order from the full list, so report.docx stays ahead of b.docx though they come
// from different folders. The inbox starts out full here to show that a split replaces what a tab
// held.
TEST(DrawerSplit, TheInboxTakesWhatNoDrawerClaims) {
  std::vector<DrawerItem> all = {
      MakeDrawerItem(L"C:\\D\\", L"report.docx", 0, 1), MakeDrawerItem(L"C:\\D\\", L"photo.JPG", 0, 1),
      MakeDrawerItem(L"C:\\D\\", L"setup.exe", 0, 1),   MakeDrawerItem(L"C:\\D\\", L"notes", kAttributeDirectory, 0),
      MakeDrawerItem(L"C:\\P\\", L"b.docx", 0, 1)};
  std::vector<DrawerTab> tabs = {{L"Inbox", 0, -1, {}}, {L"Documents", 0, 0, {}}, {L"Images", 0, 1, {}}};
  tabs[0].items = all;  // refilled, not appended to
  std::vector<DrawerItem> spare;
  SplitIntoDrawers(all, tabs, spare);
  EXPECT_EQ(Names(tabs[0]), L"setup.exe notes ");
  EXPECT_EQ(Names(tabs[1]), L"report.docx b.docx ");
  EXPECT_EQ(Names(tabs[2]), L"photo.JPG ");

  tabs.push_back({L"Folders", 0, 6, {}});
  SplitIntoDrawers(all, tabs, spare);
  EXPECT_EQ(Names(tabs[0]), L"setup.exe ");
  EXPECT_EQ(Names(tabs[3]), L"notes ");
}

// Lists every field, write time included, so a value left over from an item's earlier use shows up
// as a difference.
std::wstring Describe(const std::vector<DrawerItem>& items) {
  std::wstring out;
  for (const DrawerItem& i : items) {
    out += i.path + L"|" + i.name + L"|" + std::to_wstring(i.size) + L"|" + std::to_wstring(i.category) + L"|" +
           std::to_wstring(i.subKind) + L"|" + std::to_wstring(i.typeRow) + L"|" + std::to_wstring(i.writeTime) + L"\n";
  }
  return out;
}

struct Entry {
  const wchar_t* name;
  uint32_t attributes;
  uint64_t size;
};

// The scan's way: entries written over the list's elements from the first on.
void Refill(std::vector<DrawerItem>& list, const std::vector<Entry>& entries, std::vector<DrawerItem>& spare) {
  // Counts the elements already written in this pass; NextItemSlot moves it on and hands out the
  // element to fill.
  size_t used = 0;
  for (const Entry& e : entries) {
    FillDrawerItem(NextItemSlot(list, used, spare), L"C:\\Desk\\", e.name, std::wcslen(e.name), e.attributes, e.size);
  }
  // Must follow the last fill, as it ends the list at `used`. Without it, a round of two entries
  // after one of five would still show three old ones.
  EndItemSlots(list, used, spare);
}

// The yardstick: the same entries in a new list, where nothing old can remain.
std::vector<DrawerItem> Fresh(const std::vector<Entry>& entries) {
  std::vector<DrawerItem> list;
  for (const Entry& e : entries) list.push_back(MakeDrawerItem(L"C:\\Desk\\", e.name, e.attributes, e.size));
  return list;
}

// Lists refilled in place, longer and shorter by turns, with a folder and a file without a type written
// over typed files: each comes out as a list built anew, and a refill of the same entries keeps the
// elements' strings where they were.
TEST(DrawerSplit, ListsRefilledInPlaceMatchListsBuiltAnew) {
  // The rounds hold 5, 2, 7, 0 and 2 entries, so the lists shrink, grow past their first length,
  // empty out and fill again.
  const std::vector<std::vector<Entry>> rounds = {
      {{L"report.docx", 0x20, 5}, {L"photo.JPG", 0x20, 7}, {L"a much longer name of a spreadsheet.xlsx", 0x20, 9},
       {L"setup.exe", 0x20, 11}, {L"clip.mp4", 0x20, 13}},
      {{L"notes", kAttributeDirectory, 0}, {L"Makefile", 0x20, 3}},
      {{L"b.pdf", 0x20, 1}, {L"c.png", 0x20, 2}, {L"d.zip", 0x20, 3}, {L"e", kAttributeDirectory, 0},
       {L"f.lnk", 0x20, 4}, {L"g.docx", 0x20, 5}, {L"h.txt", 0x20, 6}},
      {},
      {{L"report.docx", 0x20, 5}, {L"photo.JPG", 0x20, 7}},
  };
  // These live through all the rounds, and `spare` serves both the full list and the tabs, so
  // elements given up by one may turn up in another with old contents.
  std::vector<DrawerItem> all, spare;
  std::vector<DrawerTab> tabs = {{L"Inbox", 0, -1, {}}, {L"Documents", 0, 0, {}}, {L"Images", 0, 1, {}}};
  for (size_t r = 0; r < rounds.size(); ++r) {
    // The fresh items do not carry this 99, so a fill that forgets to reset the write time fails
    // the comparison.
    for (DrawerItem& item : all) item.writeTime = 99;  // what the scan sets after the fill
    Refill(all, rounds[r], spare);
    std::vector<DrawerItem> fresh = Fresh(rounds[r]);
    EXPECT_EQ(Describe(all), Describe(fresh)) << "round " << r;
    std::vector<DrawerTab> freshTabs = {{L"Inbox", 0, -1, {}}, {L"Documents", 0, 0, {}}, {L"Images", 0, 1, {}}};
    std::vector<DrawerItem> freshSpare;
    SplitIntoDrawers(fresh, freshTabs, freshSpare);
    SplitIntoDrawers(all, tabs, spare);
    for (size_t t = 0; t < tabs.size(); ++t) {
      EXPECT_EQ(Describe(tabs[t].items), Describe(freshTabs[t].items)) << "round " << r << " tab " << t;
    }
  }

  // The last round left two items, so this pass first brings the lists to full length. Addresses
  // are noted after it, and a second pass over the same entries must give the same ones. Short
  // strings may sit inside the item itself, so this also shows that the items did not move.
  Refill(all, rounds[0], spare);
  SplitIntoDrawers(all, tabs, spare);
  std::vector<const wchar_t*> kept;
  for (const DrawerItem& item : all) kept.push_back(item.path.data());
  for (const DrawerItem& item : tabs[1].items) kept.push_back(item.name.data());
  Refill(all, rounds[0], spare);
  SplitIntoDrawers(all, tabs, spare);
  std::vector<const wchar_t*> again;
  for (const DrawerItem& item : all) again.push_back(item.path.data());
  for (const DrawerItem& item : tabs[1].items) again.push_back(item.name.data());
  EXPECT_EQ(again, kept);
}

// The limit is inclusive: 1199 - 900 is 299 and too soon, 1200 - 900 is 300 and due. The tick
// count wraps, so the unsigned difference decides: from 0xFFFFFF00 to 10 is 266, dropped, and to
// 100 is 356, due. A last time of 0 gets no special treatment.
TEST(DrawerSplit, FolderChangeNoticesWithin300MsAreDropped) {
  struct Case {
    uint32_t now, last;
    bool due;
  } cases[] = {{1000, 900, false}, {1199, 900, false}, {1200, 900, true},  {5000, 900, true},
               {10, 0xFFFFFF00u, false}, {100, 0xFFFFFF00u, true}, {299, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(DirChangeDue(c.now, c.last), c.due) << c.now << " " << c.last;
}

}  // namespace
