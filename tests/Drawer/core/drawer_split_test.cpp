#include "Drawer/core/drawer_split.h"

#include <gtest/gtest.h>

namespace {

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
               {L"notes", kAttributeDirectory, false}, {L"part", 0, false}};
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
  EXPECT_EQ(WithTrailingBackslash(L"C:\\D"), L"C:\\D\\");
  EXPECT_EQ(WithTrailingBackslash(L"C:\\"), L"C:\\");
}

std::wstring Names(const DrawerTab& tab) {
  std::wstring out;
  for (const DrawerItem& item : tab.items) out += item.name + L" ";
  return out;
}

TEST(DrawerSplit, TheInboxTakesWhatNoDrawerClaims) {
  std::vector<DrawerItem> all = {
      MakeDrawerItem(L"C:\\D\\", L"report.docx", 0, 1), MakeDrawerItem(L"C:\\D\\", L"photo.JPG", 0, 1),
      MakeDrawerItem(L"C:\\D\\", L"setup.exe", 0, 1),   MakeDrawerItem(L"C:\\D\\", L"notes", kAttributeDirectory, 0),
      MakeDrawerItem(L"C:\\P\\", L"b.docx", 0, 1)};
  std::vector<DrawerTab> tabs = {{L"Inbox", 0, -1, {}}, {L"Documents", 0, 0, {}}, {L"Images", 0, 1, {}}};
  tabs[0].items = all;  // refilled, not appended to
  SplitIntoDrawers(all, tabs);
  EXPECT_EQ(Names(tabs[0]), L"setup.exe notes ");
  EXPECT_EQ(Names(tabs[1]), L"report.docx b.docx ");
  EXPECT_EQ(Names(tabs[2]), L"photo.JPG ");

  tabs.push_back({L"Folders", 0, 6, {}});
  SplitIntoDrawers(all, tabs);
  EXPECT_EQ(Names(tabs[0]), L"setup.exe ");
  EXPECT_EQ(Names(tabs[3]), L"notes ");
}

TEST(DrawerSplit, FolderChangeNoticesWithin300MsAreDropped) {
  struct Case {
    uint32_t now, last;
    bool due;
  } cases[] = {{1000, 900, false}, {1199, 900, false}, {1200, 900, true},  {5000, 900, true},
               {10, 0xFFFFFF00u, false}, {100, 0xFFFFFF00u, true}, {299, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(DirChangeDue(c.now, c.last), c.due) << c.now << " " << c.last;
}

}  // namespace
