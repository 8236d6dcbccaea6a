/*
 * Checks which drawer items are shown and in what order, how they are grouped and filtered by
 * chips, and how rows are selected. The code under test works on global state, so each fixture
 * resets those globals before a test. In the first fixture Open adds a tab, and Shown rebuilds the
 * view and turns its indices into a line of names. A rebuild is skipped while its key is
 * unchanged, so a change outside the key needs a new ItemsGeneration. The selection tests use
 * browse mode, where the rows come from DisplayRows.
 */
#include "Drawer/core/visible_items.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"

namespace {

std::map<std::wstring, uint64_t> fakeTimes;
int timeCalls = 0;
// Stands in for the file system's write time. It counts its calls, which is how a test sees
// whether a rebuild took place, and gives 0 for an unknown path.
uint64_t FakeTime(const std::wstring& path) {
  ++timeCalls;
  auto it = fakeTimes.find(path);
  return it == fakeTimes.end() ? 0 : it->second;
}

struct Entry {
  const wchar_t* name;
  uint64_t time;
  bool folder;
  uint64_t size;
};

class VisibleItems : public ::testing::Test {
 protected:
  void SetUp() override {
    ViewWriteTime = FakeTime;
    fakeTimes.clear();
    timeCalls = 0;
    DrawerTabs.clear();
    // Without a fresh key, a view cached by an earlier test could pass for current and the rebuild
    // would be skipped.
    ViewCacheKey = ViewCacheKeyRecord();
    ViewIndex.clear();
    CurrentTab = -1;
    QuickFilter = 0;
    QueryText.clear();
    BrowsePath.clear();
    FacetSet.clear();
    FacetKindShown = 0;
    MediaClassShown = -1;
    ItemsGeneration = 1;
  }
  void TearDown() override {
    DrawerTabs.clear();
    CurrentTab = -1;
    QuickFilter = 0;
    QueryText.clear();
  }
  void Open(int category, const std::vector<Entry>& entries) {
    DrawerTab tab;
    tab.category = category;
    tab.name = L"t";
    for (const Entry& e : entries) {
      DrawerItem item = MakeDrawerItem(L"C:\\D\\", e.name, e.folder ? kAttributeDirectory : 0x20, e.size);
      // Filed under the path MakeDrawerItem built, the same string the rebuild later passes to
      // FakeTime.
      fakeTimes[item.path] = e.time;
      tab.items.push_back(item);
    }
    DrawerTabs.push_back(tab);
    CurrentTab = static_cast<int32_t>(DrawerTabs.size()) - 1;
    // Tells the cache that the items changed.
    ++ItemsGeneration;
  }
  std::wstring Shown() {
    RebuildVisibleItems();
    std::wstring s;
    // ViewIndex holds positions in the open tab's items, not copies, so it is valid only until
    // those items change.
    for (int32_t i : ViewIndex) {
      if (!s.empty()) s += L" ";
      s += DrawerTabs[CurrentTab].items[i].name;
    }
    return s;
  }
};

TEST_F(VisibleItems, FoldersFirstNewestFirstTiesInScanOrder) {
  // Folders come first by time, 7, 3, 1, then files 9, 5, 5, 2, 0. The files a.txt and c.txt share
  // time 5 and keep their scan order; time 0 sorts last.
  Open(-1, {{L"a.txt", 5, false, 1},
            {L"F1", 1, true, 0},
            {L"b.txt", 9, false, 1},
            {L"F2", 7, true, 0},
            {L"c.txt", 5, false, 1},
            {L"gone.txt", 0, false, 1},
            {L"F3", 3, true, 0},
            {L"d.txt", 2, false, 1}});
  EXPECT_EQ(Shown(), L"F2 F3 F1 b.txt a.txt c.txt d.txt gone.txt");
}

TEST_F(VisibleItems, UnchangedKeyAsksTheFileSystemNothing) {
  Open(-1, {{L"a.txt", 1, false, 1}, {L"b.txt", 2, false, 1}});
  Shown();
  EXPECT_EQ(timeCalls, 2);
  Shown();
  EXPECT_EQ(timeCalls, 2);
  // Each input of the key makes a rebuild.
  QueryText = L"a";
  EXPECT_EQ(Shown(), L"a.txt");
  QueryText.clear();
  QuickFilter = FacetCode(1, 7);
  Shown();
  QuickFilter = 0;
  Shown();
  ++ItemsGeneration;
  Shown();
  // Four rebuilds, for the query, the chip, its removal and the generation, over two items: 2 + 4
  // * 2 = 10.
  EXPECT_EQ(timeCalls, 10);
  // Browse mode and no open tab leave the work alone.
  BrowsePath = L"C:\\X";
  Shown();
  BrowsePath.clear();
  CurrentTab = 5;
  // Called directly, because Shown would index a tab that doesn't exist if any old entries were
  // left in the view.
  RebuildVisibleItems();
  EXPECT_TRUE(ViewIndex.empty());
  EXPECT_EQ(timeCalls, 10);
}

TEST_F(VisibleItems, SizeBucketsAtTheirEdges) {
  struct Case {
    uint64_t size;
    int32_t bucket;
  } cases[] = {{0, 0},        {524287, 0},   {524288, 1},   {2097152, 1}, {2097153, 2},
               {10485760, 2}, {10485761, 3}, {52428800, 3}, {52428801, 4}};
  // The edges aren't alike: 512 KB itself already belongs to bucket 1, while exactly 2, 10 and 50
  // MB still belong to the lower bucket.
  for (const Case& c : cases) {
    DrawerItem item = MakeDrawerItem(L"C:\\D\\", L"p.png", 0x20, c.size);
    EXPECT_EQ(GroupKeyFor(item, 7), c.bucket) << c.size;
  }
}

TEST_F(VisibleItems, GroupKeysOfEachKind) {
  struct Case {
    const wchar_t* name;
    int kind;
    int32_t key;
  } cases[] = {{L"a.docx", 2, 0}, {L"a.xlsx", 2, 0}, {L"a.pdf", 2, 1}, {L"a.cpp", 2, 2}, {L"a.txt", 2, 3},
               {L"a.mp3", 4, 2},  {L"a.wmv", 4, 13}, {L"a.zip", 5, 0},  {L"a.iso", 5, 3}, {L"a.tar", 5, 4},
               {L"a.exe", 6, 0},  {L"a.ps1", 6, 2},  {L"a.xyz", 6, 3},  {L"a.xyz", 3, -1}, {L"a.doc", 3, 0},
               {L"a.png", 1, 1},  {L"a.png", 0, 0},  {L"a.png", 9, 0},  {L"a.xyz", 9, -1}};
  // The fallback differs by kind: the unknown a.xyz gets group 3 under kind 6, but -1, no group,
  // under kinds 3 and 9.
  for (const Case& c : cases) {
    DrawerItem item = MakeDrawerItem(L"C:\\D\\", c.name, 0x20, 1);
    EXPECT_EQ(GroupKeyFor(item, c.kind), c.key) << c.name << " kind " << c.kind;
  }
}

TEST_F(VisibleItems, ChipFilters) {
  // The times fall in list order, so the expected names keep this order. Keys 0 and 1 of kind 4
  // stand for the whole audio and video classes and sub-kinds start at 2, which makes mp4 2 + 6 =
  // 8.
  Open(2, {{L"a.mp3", 9, false, 1},
           {L"b.mp4", 8, false, 1},
           {L"c.mkv", 7, false, 1},
           {L"d.wav", 6, false, 1},
           {L"e.wmv", 5, false, 1}});
  struct Case {
    int32_t code;
    std::vector<int32_t> facetSet;
    int kindShown;
    int mediaShown;
    const wchar_t* shown;
  } cases[] = {
      {FacetCode(4, 0), {}, 4, -1, L"a.mp3 d.wav"},                  // the audio class
      {FacetCode(4, 1), {}, 4, -1, L"b.mp4 c.mkv e.wmv"},            // the video class
      {FacetCode(4, 8), {}, 4, -1, L"b.mp4"},                         // mp4 (sub-kind 6)
      {OtherChipCode(4), {0, 1, 8}, 4, 1, L"c.mkv e.wmv"},            // video without a chip of its own
      {OtherChipCode(4), {0, 1, 8}, 4, -1, L"a.mp3 c.mkv d.wav e.wmv"},
      {OtherChipCode(4), {}, 4, -1, L"a.mp3 b.mp4 c.mkv d.wav e.wmv"},  // no chips: everything
      {OtherChipCode(4), {}, 5, -1, L""},                             // an Other chip of another strip
  };
  // The Other chip shows what no chip in FacetSet covers. With {0, 1, 8} only mp4 drops out, as
  // the class keys 0 and 1 don't count as covering their files; MediaClassShown = 1 then also
  // removes the audio files.
  for (const Case& c : cases) {
    QuickFilter = c.code;
    FacetSet = c.facetSet;
    FacetKindShown = c.kindShown;
    MediaClassShown = c.mediaShown;
    ++ItemsGeneration;  // the strip is not part of the key
    EXPECT_EQ(Shown(), c.shown) << c.code;
  }
  // A query lifts the chip filter.
  QuickFilter = FacetCode(4, 0);
  // The generation needn't change here, as the query text is part of the key.
  QueryText = L"mkv";
  EXPECT_EQ(Shown(), L"c.mkv");
}

TEST_F(VisibleItems, DocumentsDrawerDropsAChipOfTheOtherStrip) {
  std::vector<Entry> six = {{L"a.pdf", 6, false, 1}, {L"b.docx", 5, false, 1}, {L"c.xlsx", 4, false, 1},
                            {L"d.pptx", 3, false, 1}, {L"e.txt", 2, false, 1},  {L"f.cpp", 1, false, 1}};
  Open(0, six);
  // Six distinct types select strip 2. Removing f.cpp leaves five and selects strip 3, so the
  // rebuild finds a chip of strip 2, resets QuickFilter to 0 and shows everything.
  EXPECT_EQ(ChipKindForCategory(0, CountDistinctTypes(DrawerTabs[0])), 2);
  QuickFilter = FacetCode(2, 1);  // PDF
  EXPECT_EQ(Shown(), L"a.pdf");
  EXPECT_EQ(QuickFilter, FacetCode(2, 1));
  DrawerTabs[0].items.pop_back();  // five types: the strip shows file types
  ++ItemsGeneration;
  EXPECT_EQ(ChipKindForCategory(0, CountDistinctTypes(DrawerTabs[0])), 3);
  EXPECT_EQ(Shown(), L"a.pdf b.docx c.xlsx d.pptx e.txt");
  EXPECT_EQ(QuickFilter, 0);
  QuickFilter = FacetCode(3, DrawerTabs[0].items[1].typeRow);  // a file-type chip stays
  EXPECT_EQ(Shown(), L"b.docx");
}

TEST_F(VisibleItems, ChipKinds) {
  EXPECT_EQ(ChipKindForCategory(-1, 0), 1);
  EXPECT_EQ(ChipKindForCategory(1, 0), 7);
  EXPECT_EQ(ChipKindForCategory(2, 0), 4);
  EXPECT_EQ(ChipKindForCategory(3, 0), 5);
  EXPECT_EQ(ChipKindForCategory(4, 0), 6);
  // Even 20 distinct types give these categories no chips.
  for (int c : {5, 6, 7}) EXPECT_EQ(ChipKindForCategory(c, 20), 0);
}

class RowSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    DrawerTabs.clear();
    CurrentTab = -1;
    BrowsePath = L"C:\\B";
    DisplayRows = {L"C:\\B\\0", L"C:\\B\\1", L"C:\\B\\2", L"C:\\B\\3", L"C:\\B\\4"};
    // Runs after DisplayRows is filled, so the selection is reset against the five rows of this
    // test.
    ClearRowSelection();
  }
  void TearDown() override {
    BrowsePath.clear();
    DisplayRows.clear();
    ClearRowSelection();
  }
  std::string Flags() {
    std::string s;
    for (uint8_t f : RowSelected) s += f ? '1' : '0';
    return s;
  }
};

TEST_F(RowSelection, ClicksCtrlAndShift) {
  struct Step {
    int32_t row;
    bool ctrl, shift;
    const char* flags;
    int32_t anchor, current;
  } steps[] = {
      {2, false, true, "00100", 2, 2},   // Shift without an anchor: just the row
      {4, false, true, "00111", 2, 4},   // extends from the anchor, which stays
      {0, false, true, "11100", 2, 0},
      {1, true, false, "10100", 1, 1},   // Ctrl on a selected row clears it and anchors there
      {3, true, false, "10110", 3, 3},
      {4, false, false, "00001", 4, 4},
      {9, true, false, "00001", 4, 4},   // past the end with Ctrl: nothing
      {9, false, false, "00000", -1, 4}, // without: all cleared, the pressed row kept
  };
  // The steps share one selection, each starting from the result of the one before. A Shift range
  // replaces the earlier one: from anchor 2, row 4 selects 2 to 4, then row 0 selects 0 to 2 and
  // drops 3 and 4.
  for (const Step& s : steps) {
    UpdateRowSelection(s.row, s.ctrl, s.shift);
    EXPECT_EQ(Flags(), s.flags) << s.row;
    EXPECT_EQ(SelectionAnchor, s.anchor) << s.row;
    EXPECT_EQ(CurrentRow, s.current) << s.row;
  }
}

TEST_F(RowSelection, ResetsAndTargets) {
  EXPECT_TRUE(CollectTargetPaths().empty());
  CurrentRow = 3;
  // With no row flagged, the current row is the target; once rows are flagged, only they count.
  EXPECT_EQ(CollectTargetPaths(), std::vector<std::wstring>{L"C:\\B\\3"});
  UpdateRowSelection(1, false, false);
  UpdateRowSelection(4, true, false);
  EXPECT_EQ(CollectTargetPaths(), (std::vector<std::wstring>{L"C:\\B\\1", L"C:\\B\\4"}));
  DisplayRows.pop_back();  // a flag beyond the rows is skipped
  EXPECT_EQ(CollectTargetPaths(), std::vector<std::wstring>{L"C:\\B\\1"});
  SelectOnlyRow(2);
  // Four flags now, since the selection was rebuilt after a row was removed.
  EXPECT_EQ(Flags(), "0010");
  EXPECT_EQ(SelectionAnchor, 2);
  SelectOnlyRow(7);
  EXPECT_EQ(Flags(), "0000");
  EXPECT_EQ(SelectionAnchor, -1);
  ScrollRow = -3;
  ClearRowSelectionClampOffset();
  EXPECT_EQ(ScrollRow, 0);
  ScrollRow = 5;
  ResetRowSelectionToTop();
  EXPECT_EQ(ScrollRow, 0);
  EXPECT_EQ(VisibleEntryPath(-1), L"");
  // Four rows remain, so index 4 is just past the end and gives an empty path, as -1 does.
  EXPECT_EQ(VisibleEntryPath(4), L"");
  BrowsePath.clear();  // the drawer view without an open tab
  EXPECT_EQ(VisibleEntryPath(0), L"");
}

}  // namespace
