// The open drawer painted into an off-screen frame: rows where the layout puts them, highlights,
// chips, the empty state, and the icon cache's GDI objects and retries.
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_layout.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/text_fields.h"
#include "tests/Drawer/core/drawer_files.h"
#include "tests/Drawer/window/panel_gdiplus.h"

namespace {

::testing::Environment* const gdiplusEnv = ::testing::AddGlobalTestEnvironment(NewPanelGdiplusEnvironment());

const int kW = 374, kH = 780;
uint32_t A(uint32_t p) { return p >> 24; }
int Luma(uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); }

class BodyPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplyDpiMetrics(96);
    PanelPlacement.H = kH;
    folder = drawertest::NewScratchFolder(L"bodypaint");
    DrawerTabs.clear();
    DrawerTab tab;
    tab.name = L"Inbox";
    tab.category = -1;
    tab.accent = DefaultAccent(0);
    const wchar_t* names[] = {L"report.docx", L"notes.txt", L"photo.png", L"song.mp3", L"backup.zip", L"tool.exe"};
    for (const wchar_t* name : names) {
      drawertest::WriteBytes(folder + L"\\" + name, "x");
      tab.items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 1));
    }
    DrawerTabs.push_back(tab);
    ++ItemsGeneration;
    QuickFilter = 0;
    QueryText.clear();
    HoverState = HoverRecord();
    Open(0);
  }
  void TearDown() override {
    ReleasePanelFrame(&frame);
    DrawerTabs.clear();
    CurrentTab = -1;
    QuickFilter = 0;
    QueryText.clear();
    QueryCaret = 0;
    QueryAnchor = -1;
    SearchFocus = false;
    HistoryDropdownOpen = false;
    QueryHistory.clear();
    RenameMode = false;
    RenameText.clear();
    RenameAnchor = -1;
    HoverState = HoverRecord();
    PanelAnimation = PanelAnimationRecord();
    drawertest::RemoveTree(folder);
  }
  void Open(int tab) {
    CurrentTab = tab;
    PanelAnimation = PanelAnimationRecord();
    PanelAnimation.StripReveal = PanelAnimation.DrawerReveal = 1;
    PanelAnimation.StripTarget = PanelAnimation.DrawerTarget = 1;
    PanelAnimation.PanelTop = TabTop(tab);
    PanelAnimation.PanelHeight = PanelHeightFor(kH, tab);
  }
  void Paint() {
    RebuildVisibleItems();
    ReleasePanelFrame(&frame);
    ASSERT_TRUE(CreatePanelFrame(kW, kH, &frame));
    PaintPanel(frame.surface, kW, kH);
    FinishPanelFrame(&frame);
    layout = GatherPanelLayout(kW, kH);
  }
  uint32_t At(int x, int y) const { return frame.bits[y * kW + x]; }
  // Pixels of a rectangle much darker than the body's fill: text or icons.
  int DarkPixels(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += A(At(x, y)) > 200 && Luma(At(x, y)) < 3 * 150;
    }
    return n;
  }
  // Text ink in the rectangle, x clipped to the frame.
  int DarkInk(int x0, int x1, int y0, int y1) const {
    return DarkPixels(std::max(0, x0), y0, std::min(kW, x1), y1);
  }
  int RowTop(int k) const { return ListTopOffset(layout, layout.bodyTop) + k * PanelMetrics.RowHeight; }
  std::wstring folder;
  PanelFrame frame;
  PanelLayout layout;
};

TEST_F(BodyPaint, RowsWhereTheLayoutPutsThem) {
  Paint();
  EXPECT_EQ(frame.surface.lastStatus, Gdiplus::Ok);
  ASSERT_EQ(ViewIndex.size(), 6u);
  const int rh = PanelMetrics.RowHeight;
  for (int k = 0; k < 6; ++k) {
    int y = RowTop(k);
    EXPECT_GT(DarkPixels(48, y + 4, 200, y + rh - 4), 20) << "name of row " << k;
    EXPECT_EQ(RowAtPoint(layout, 100, y + rh / 2), k);
    EXPECT_EQ(RowNameSpans.begin[k], 48);
    EXPECT_GT(RowNameSpans.end[k], 60);
  }
  // Below the last row the body is empty of text.
  int below = RowTop(6) + 4;
  EXPECT_EQ(DarkPixels(48, below, 200, std::min(below + rh, layout.bodyTop + layout.bodyHeight - 4)), 0);
  // The chip band of the Inbox: All first, at the band's left.
  ASSERT_GE(FacetChips.size(), 2u);
  EXPECT_EQ(FacetChips[0].code, 0);
  EXPECT_EQ(FacetKindShown, 1);
  EXPECT_EQ(FacetChipAtPoint(layout, static_cast<int>(FacetChips[1].x) + 2,
                             layout.bodyTop + PanelMetrics.HeaderHeight + 8),
            FacetChips[1].code);
  EXPECT_FALSE(TitleRect.IsEmpty());
}

TEST_F(BodyPaint, HoveredAndSelectedRowsAreTinted) {
  Paint();
  int y = RowTop(2) + PanelMetrics.RowHeight / 2;
  uint32_t plain = At(250, y);
  HoverState.hoveredRow = 2;
  Paint();
  uint32_t hovered = At(250, y);
  EXPECT_NE(hovered, plain);
  // The hovered tint leans toward the accent: the accent's strongest channel gains on the others.
  uint32_t accent = DrawerTabs[0].accent;
  int ar = accent & 0xFF, ab = (accent >> 16) & 0xFF;
  int dr = static_cast<int>((hovered >> 16) & 0xFF) - static_cast<int>((plain >> 16) & 0xFF);
  int db = static_cast<int>(hovered & 0xFF) - static_cast<int>(plain & 0xFF);
  EXPECT_EQ(ar > ab, dr > db) << std::hex << plain << " " << hovered;
}

TEST_F(BodyPaint, QuickFilterNarrowsAndEmptyStatesSpeak) {
  QuickFilter = FacetCode(1, 1);  // images
  Paint();
  EXPECT_EQ(ViewIndex.size(), 1u);
  QuickFilter = FacetCode(1, 6);  // folders: none here
  Paint();
  EXPECT_TRUE(ViewIndex.empty());
  int y = ListTopOffset(layout, layout.bodyTop);
  EXPECT_GT(DarkPixels(16, y + 8, 250, y + 32), 0) << "the empty-state line";
  QuickFilter = 0;
  QueryText = L"nothing-matches";
  Paint();
  EXPECT_TRUE(ViewIndex.empty());
  EXPECT_GT(DarkPixels(16, y + 8, 250, y + 32), 0);
}

TEST_F(BodyPaint, CutListingSaysSoAtTheEndOfThePathRow) {
  BrowsePath = L"C:\\";
  BrowseListing = {folder + L"\\notes.txt", folder + L"\\report.docx"};
  DisplayRows = BrowseListing;
  RowSelected.assign(DisplayRows.size(), 0);
  auto rowEnd = [&] {
    int y0 = layout.bodyTop + PanelMetrics.HeaderHeight + 4;
    int y1 = layout.bodyTop + PanelMetrics.HeaderHeight + PanelMetrics.SubHeaderHeight - 4;
    int right = static_cast<int>(SearchBoxRect(layout).left) - 4;
    return DarkPixels(right - 60, y0, right, y1);
  };
  BrowseListingCut = false;
  Paint();
  EXPECT_EQ(rowEnd(), 0);
  BrowseListingCut = true;
  Paint();
  EXPECT_GT(rowEnd(), 20);
  EXPECT_GT(DarkPixels(48, RowTop(0) + 4, 200, RowTop(0) + PanelMetrics.RowHeight - 4), 20) << "the rows stay";
  BrowseListingCut = false;
  BrowsePath.clear();
  BrowseListing.clear();
  DisplayRows.clear();
  RowSelected.clear();
}

// This PC counts its entries, not its Quick access header and the rules around the recent folders.
TEST_F(BodyPaint, ThisPcCountsItsEntriesOnly) {
  BrowsePath = L"::ThisPC";
  DisplayRows = {L"::QuickAccess", folder + L"\\a", folder + L"\\b", L"::SectionRule", folder + L"\\c",
                 L"::SectionRule", L"C:\\"};
  RowSelected.assign(DisplayRows.size(), 0);
  ReleasePanelFrame(&frame);
  ASSERT_TRUE(CreatePanelFrame(kW, kH, &frame));
  PaintPanel(frame.surface, kW, kH);
  layout = GatherPanelLayout(kW, kH);
  EXPECT_EQ(HeaderCountPill(frame.surface, layout).text, L"4");
  FinishPanelFrame(&frame);
  BrowsePath.clear();
  DisplayRows.clear();
  RowSelected.clear();
}

// The browse toolbar's This PC button shows its bolt, drawn solid through its middle (no face of the
// panel has the character, which came out as a hollow missing-glyph box).
TEST_F(BodyPaint, ThisPcButtonShowsItsBolt) {
  BrowsePath = L"C:\\";
  BrowseListing = {folder + L"\\notes.txt"};
  DisplayRows = BrowseListing;
  RowSelected.assign(DisplayRows.size(), 0);
  Paint();
  int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if (BrowseToolbarButtonAtPoint(layout, x, y) != 4) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  ASSERT_GE(x1, x0) << "no This PC button";
  const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const int fill = Luma(At(x0 + 2, cy));
  int ink = 0;
  for (int y = cy - 1; y <= cy + 1; ++y) {
    for (int x = cx - 1; x <= cx + 1; ++x) ink += Luma(At(x, y)) < fill - 90;
  }
  EXPECT_GE(ink, 6) << "the button's middle is not inked";
  BrowsePath.clear();
  BrowseListing.clear();
  DisplayRows.clear();
  RowSelected.clear();
}

// A search with nothing typed shows no empty-state line: the folder it searches is not empty.
TEST_F(BodyPaint, AnEmptyQueryInASearchSaysNothingOfAnEmptyFolder) {
  for (int32_t mode : {1, 2}) {
    SearchMode = mode;
    BrowsePath = mode == 1 ? L"@search" : L"@content";
    DisplayRows.clear();
    RowSelected.clear();
    Paint();
    int y = ListTopOffset(layout, layout.bodyTop);
    EXPECT_EQ(DarkPixels(16, y + 8, 250, y + 32), 0) << mode;
    QueryText = L"nothing-matches";
    Paint();
    EXPECT_GT(DarkPixels(16, y + 8, 250, y + 32), 0) << "no matching items, " << mode;
    QueryText.clear();
  }
  SearchMode = 0;
  BrowsePath.clear();
}

TEST_F(BodyPaint, ChipsEndBeforeTheOpenSearchBox) {
  Paint();
  ASSERT_GE(FacetChips.size(), 2u);
  float wide = FacetChips.back().x + FacetChips.back().width;
  SearchFocus = true;
  Paint();
  SearchFocus = false;
  ASSERT_TRUE(layout.searchBoxOpen);
  LayoutRect box = SearchBoxRect(layout);
  ASSERT_LT(box.left - 6, wide) << "the band must reach under the open box for this case";
  ASSERT_FALSE(FacetChips.empty());
  for (const FacetChip& chip : FacetChips) EXPECT_LE(chip.x + chip.width, box.left - 6 + 0.01f) << chip.code;
}

// Five chips (All, Documents, Images, Archives, Other) reach under the funnel and the folder button at
// the row's right end: they stop one gap before the collapsed search box, as before the open one.
TEST_F(BodyPaint, ChipsEndBeforeTheFunnelAndTheFolderButton) {
  DrawerTab& tab = DrawerTabs[0];
  tab.items.clear();
  for (const wchar_t* name : {L"report.docx", L"photo.png", L"backup.zip", L"data.xyz"}) {
    drawertest::WriteBytes(folder + L"\\" + name, "x");
    tab.items.push_back(MakeDrawerItem(folder + L"\\", name, 0x20, 1));
  }
  ++ItemsGeneration;
  Open(0);
  Paint();
  ASSERT_FALSE(layout.searchBoxOpen);
  ASSERT_EQ(FacetChips.size(), 5u);
  const LayoutRect box = SearchBoxRect(layout), corner = CornerButtonRect(layout);
  ASSERT_LT(box.right, corner.left);
  for (const FacetChip& chip : FacetChips) EXPECT_LE(chip.x + chip.width, box.left - 6 + 0.01f) << chip.code;
}

TEST_F(BodyPaint, ScrollRowStaysInRange) {
  ScrollRow = 50;
  Paint();
  EXPECT_EQ(ScrollRow, 0);  // six rows fit
}

// A query wider than the box, typed or restored, with the caret at its end: its last characters are
// drawn just before the caret, which sits inside the box.
TEST_F(BodyPaint, LongQueryShowsItsLastCharactersAtTheCaret) {
  for (const wchar_t* tail : {L"W", L"\x4E2D"}) {
    SCOPED_TRACE(tail == std::wstring(L"W") ? "latin" : "chinese");
    QueryText = std::wstring(90, L'.') + tail;
    QueryCaret = static_cast<int32_t>(QueryText.size());
    SearchFocus = true;
    Paint();
    LayoutRect box = SearchBoxRect(layout);
    ASSERT_FALSE(CaretRect.IsEmpty());
    int caret = CaretRect.left;
    EXPECT_LT(caret, box.right - 6) << "the caret stays inside the box";
    EXPECT_GT(QueryFirstVisible, 0);
    int mid = (box.top + box.bottom) / 2;
    EXPECT_GT(DarkInk(caret - 14, caret - 1, box.top + 4, mid), 3) << "the last character before the caret";
    // Moving home scrolls back to the first character.
    QueryCaret = 0;
    Paint();
    EXPECT_EQ(QueryFirstVisible, 0);
  }
}

// A name typed past the rename field's width scrolls: its end is drawn at the caret, inside the field.
TEST_F(BodyPaint, LongRenameScrollsToTheCaret) {
  RenameMode = true;
  RenameText = L"Notes" + std::wstring(80, L'.') + L"MW";
  RenameCaret = static_cast<int32_t>(RenameText.size());
  RenameAnchor = -1;
  Paint();
  ASSERT_FALSE(CaretRect.IsEmpty());
  int caret = CaretRect.left;
  int cy = layout.bodyTop + PanelMetrics.HeaderHeight / 2;
  EXPECT_LT(caret, TitleRect.right);
  EXPECT_GT(DarkInk(caret - 16, caret - 1, cy - 9, cy), 3) << "the last characters before the caret";
  EXPECT_EQ(RenameCaretFromX(caret), static_cast<int>(RenameText.size()));
  RenameCaret = 0;  // home: the start again
  Paint();
  EXPECT_GT(DarkInk(TitleRect.left + 4, TitleRect.left + 40, cy - 9, cy), 3) << "Notes";
}

// The selection band of a long name ends at the field, short of the folder chip and the count pill.
TEST_F(BodyPaint, RenameSelectionStaysInTheField) {
  RenameMode = true;
  RenameText = std::wstring(120, L'x');
  RenameAnchor = -1;
  RenameCaret = 0;
  Paint();
  int cy = layout.bodyTop + PanelMetrics.HeaderHeight / 2;
  int x0 = TitleRect.right + 9, x1 = layout.W - PanelMetrics.StripWidth - 2;
  std::vector<uint32_t> plain;
  for (int y = cy - 8; y < cy + 8; ++y) {
    for (int x = x0; x < x1; ++x) plain.push_back(At(x, y));
  }
  RenameAnchor = static_cast<int32_t>(RenameText.size());  // all of it selected, the caret at the start
  Paint();
  int changed = 0;
  size_t k = 0;
  for (int y = cy - 8; y < cy + 8; ++y) {
    for (int x = x0; x < x1; ++x) changed += At(x, y) != plain[k++];
  }
  EXPECT_EQ(changed, 0);
}

// The recent queries are drawn over the rows under them: a hovered row's tint does not cross them.
TEST_F(BodyPaint, HistoryDropdownCoversTheRows) {
  QueryHistory = {L"a", L"b", L"c", L"d", L"e", L"f"};
  SearchFocus = true;
  HistoryDropdownOpen = true;
  auto entries = [&] {
    std::vector<uint32_t> px;
    for (const LayoutRect& r : HistoryDropdownRects) {
      for (int y = r.top + 3; y < r.bottom - 3; ++y) {
        for (int x = r.left + 24; x < r.right - 4; ++x) px.push_back(At(x, y));
      }
    }
    return px;
  };
  Paint();
  ASSERT_EQ(HistoryDropdownRects.size(), 6u);
  ASSERT_LT(HistoryDropdownRects[1].top, RowTop(2)) << "an entry must lie over row 1 for this case";
  const std::vector<uint32_t> plain = entries();
  HoverState.hoveredRow = 1;
  Paint();
  const std::vector<uint32_t> hovered = entries();
  ASSERT_EQ(hovered.size(), plain.size());
  int most = 0;
  for (size_t k = 0; k < plain.size(); ++k) {
    for (int shift = 0; shift < 32; shift += 8) {
      int a = static_cast<int>((plain[k] >> shift) & 0xFF), b = static_cast<int>((hovered[k] >> shift) & 0xFF);
      most = std::max(most, std::abs(a - b));
    }
  }
  EXPECT_LE(most, 3) << "only what shows through the entries' fill";
}

TEST_F(BodyPaint, PeekAnchorIsShownWhileItsRowIs) {
  Paint();
  MainWindow = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(MainWindow);
  PanelPlacement.width = kW;
  PeekFolder = L"peek";
  PeekState.anchorTab = 0;
  PeekState.index = 1;
  PeekState.path = VisibleEntryPath(1);
  EXPECT_TRUE(IsAnchorEntryShown());
  PeekState.path = VisibleEntryPath(2);  // the rows moved under it
  EXPECT_FALSE(IsAnchorEntryShown());
  PeekState.path = VisibleEntryPath(1);
  PeekState.anchorFolder = L"C:\\elsewhere";
  EXPECT_FALSE(IsAnchorEntryShown());
  PeekState = PeekStateRecord();
  PeekFolder.clear();
  DestroyWindow(MainWindow);
  MainWindow = nullptr;
}

// Every icon a new GDI icon; the cache must not keep a GDI object per path.
bool FakeIcon(const std::wstring&, HICON* icon, int* index) {
  static BYTE andMask[32 * 32 / 8], xorMask[32 * 32 * 4];
  static HICON pattern = nullptr;
  if (!pattern) {
    for (size_t i = 0; i < sizeof(xorMask); ++i) xorMask[i] = static_cast<BYTE>(i * 7);
    pattern = CreateIcon(nullptr, 32, 32, 1, 32, andMask, xorMask);
  }
  *icon = CopyIcon(pattern);
  *index = -1;
  return *icon != nullptr;
}
uint32_t fakeNow = 1000;
int loadCalls = 0;
uint32_t FakeNow() { return fakeNow; }
bool FailingIcon(const std::wstring&, HICON* icon, int* index) {
  ++loadCalls;
  *icon = nullptr;
  *index = -1;
  return false;
}

TEST(IconCache, GdiObjectsStayBoundedOverManyPaths) {
  ClearIconCache();
  IconSource = {FakeIcon, FakeNow};
  DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  // Eight times the cache bound: a kept GDI object per path would add thousands.
  for (int i = 0; i < 4096; ++i) {
    std::wstring path = L"C:\\many\\tool" + std::to_wstring(i) + (i % 2 ? L".msi" : L".bat");
    ASSERT_NE(GetFileIconImage(path), nullptr) << i;
  }
  DWORD after = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  EXPECT_LT(after, before + 50u) << before << " -> " << after;
  EXPECT_LE(GetIconCacheCounts().byPath, kIconCachePathLimit);
  IconSource = kRealIconSource;
  ClearIconCache();
}

TEST(IconCache, FailedIconBacksOff) {
  ClearIconCache();
  IconSource = {FailingIcon, FakeNow};
  loadCalls = 0;
  fakeNow = 1000;
  for (int frame = 0; frame < 60; ++frame) {  // a second of paints
    EXPECT_EQ(GetFileIconImage(L"C:\\x\\broken.bin"), nullptr);
    fakeNow += 16;
  }
  EXPECT_EQ(loadCalls, 1);
  fakeNow += kIconRetryFirstMs;
  GetFileIconImage(L"C:\\x\\broken.bin");
  EXPECT_EQ(loadCalls, 2);
  EXPECT_EQ(IconRetryDelay(2), 2 * kIconRetryFirstMs);
  EXPECT_EQ(IconRetryDelay(30), kIconRetryLongestMs);
  IconSource = kRealIconSource;
  ClearIconCache();
}

// Ordinary entries of a real folder: the shell is asked once per kind (a plain folder, an extension
// in any case), never about each entry; a system folder and a program are asked about themselves.
std::vector<std::wstring> pathLoads, kindLoads;
bool CountedPathIcon(const std::wstring& path, HICON* icon, int* index) {
  pathLoads.push_back(path);
  FakeIcon(path, icon, index);
  *index = 100 + static_cast<int>(pathLoads.size());
  return true;
}
bool CountedKindIcon(const std::wstring& name, DWORD attributes, HICON* icon, int* index) {
  kindLoads.push_back(name + ((attributes & FILE_ATTRIBUTE_DIRECTORY) ? L"/" : L""));
  FakeIcon(name, icon, index);
  *index = static_cast<int>(kindLoads.size());
  return true;
}

TEST(IconCache, OrdinaryEntriesAskTheShellOncePerKind) {
  ClearIconCache();
  std::wstring folder = drawertest::NewScratchFolder(L"kinds");
  const wchar_t* files[] = {L"a.txt", L"b.txt", L"C.TXT", L"notes", L"tool.bat"};
  for (const wchar_t* f : files) drawertest::WriteBytes(folder + L"\\" + f, "x");
  for (const wchar_t* d : {L"one", L"two", L"three", L"kept"}) CreateDirectoryW((folder + L"\\" + d).c_str(), nullptr);
  SetFileAttributesW((folder + L"\\kept").c_str(), FILE_ATTRIBUTE_SYSTEM);
  ASSERT_TRUE(GetFileAttributesW((folder + L"\\kept").c_str()) & FILE_ATTRIBUTE_SYSTEM);
  pathLoads.clear();
  kindLoads.clear();
  IconSource = {CountedPathIcon, FakeNow, CountedKindIcon};
  for (int frame = 0; frame < 3; ++frame) {
    for (const wchar_t* name : {L"a.txt", L"one", L"b.txt", L"two", L"C.TXT", L"three", L"notes", L"kept", L"tool.bat"}) {
      EXPECT_NE(GetFileIconImage(folder + L"\\" + name), nullptr) << frame;
    }
  }
  EXPECT_EQ(GetFileIconImage(folder + L"\\a.txt"), GetFileIconImage(folder + L"\\C.TXT"));
  EXPECT_EQ(GetFileIconImage(folder + L"\\one"), GetFileIconImage(folder + L"\\three"));
  EXPECT_NE(GetFileIconImage(folder + L"\\one"), GetFileIconImage(folder + L"\\a.txt"));
  EXPECT_EQ(kindLoads, (std::vector<std::wstring>{L"file.txt", L"folder/", L"file."}));
  EXPECT_EQ(pathLoads, (std::vector<std::wstring>{folder + L"\\kept", folder + L"\\tool.bat"}));
  IconSource = kRealIconSource;
  SetFileAttributesW((folder + L"\\kept").c_str(), FILE_ATTRIBUTE_NORMAL);
  drawertest::RemoveTree(folder);
  ClearIconCache();
}

// Shortcuts: a sound one is asked about itself; a damaged one, and one that points at another
// shortcut, are never handed to the shell and show their kind's icon.
std::string LinkHeader(uint32_t flags) {
  std::string h("\x4c\0\0\0\x01\x14\x02\0\0\0\0\0\xc0\0\0\0\0\0\0\x46", 20);
  for (int s = 0; s < 32; s += 8) h += static_cast<char>((flags >> s) & 0xFF);
  h += std::string("\x20\0\0\0", 4) + std::string(32, '\0') + std::string("\1\0\0\0", 4) + std::string(12, '\0');
  return h;
}
std::string RelativeLink(const std::string& target) {
  return LinkHeader(0x08) + static_cast<char>(target.size()) + '\0' + target + std::string(4, '\0');
}

TEST(IconCache, ShortcutsTheShellMustNotResolve) {
  ClearIconCache();
  std::wstring folder = drawertest::NewScratchFolder(L"lnk");
  drawertest::WriteBytes(folder + L"\\sound.lnk", RelativeLink(".\\notes.txt"));
  drawertest::WriteBytes(folder + L"\\damaged.lnk", LinkHeader(0x08) + std::string("\x00\x10", 2) + std::string(4096, 'y'));
  drawertest::WriteBytes(folder + L"\\loop-a.lnk", RelativeLink(".\\loop-b.lnk"));
  drawertest::WriteBytes(folder + L"\\loop-b.lnk", RelativeLink(".\\loop-a.lnk"));
  pathLoads.clear();
  kindLoads.clear();
  IconSource = {CountedPathIcon, FakeNow, CountedKindIcon};
  for (int frame = 0; frame < 2; ++frame) {
    for (const wchar_t* name : {L"sound.lnk", L"damaged.lnk", L"loop-a.lnk", L"loop-b.lnk"}) {
      EXPECT_NE(GetFileIconImage(folder + L"\\" + name), nullptr) << frame;
    }
  }
  EXPECT_EQ(pathLoads, (std::vector<std::wstring>{folder + L"\\sound.lnk"}));
  EXPECT_EQ(kindLoads, (std::vector<std::wstring>{L"file.lnk"}));
  IconSource = kRealIconSource;
  drawertest::RemoveTree(folder);
  ClearIconCache();
}

// A path whose icon failed is not looked at again before its retry, even once its file exists; from
// the retry on it shows its kind's icon.
TEST(IconCache, FailedPathWaitsItsDelay) {
  ClearIconCache();
  std::wstring folder = drawertest::NewScratchFolder(L"late");
  std::wstring path = folder + L"\\late.txt";
  kindLoads.clear();
  IconSource = {FailingIcon, FakeNow, CountedKindIcon};
  fakeNow = 1000;
  EXPECT_EQ(GetFileIconImage(path), nullptr);
  drawertest::WriteBytes(path, "x");
  fakeNow += kIconRetryFirstMs / 2;
  EXPECT_EQ(GetFileIconImage(path), nullptr);
  EXPECT_TRUE(kindLoads.empty());
  fakeNow += kIconRetryFirstMs;
  EXPECT_NE(GetFileIconImage(path), nullptr);
  EXPECT_EQ(kindLoads, (std::vector<std::wstring>{L"file.txt"}));
  EXPECT_EQ(GetIconCacheCounts().failures, 0u);
  IconSource = kRealIconSource;
  drawertest::RemoveTree(folder);
  ClearIconCache();
}

// Internet shortcuts: the shell is never asked about the file itself (each such question adds an
// entry to the system image lists for good); the kind's icon is shared, and an icon the shortcut names
// is loaded once per location.
std::vector<std::wstring> locationLoads;
std::string Ansi(const std::wstring& text) {
  char buffer[MAX_PATH * 2] = {};
  int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, buffer, sizeof(buffer), nullptr, nullptr);
  return n > 0 ? std::string(buffer) : std::string();
}
bool CountedLocationIcon(const std::wstring& file, int index, HICON* icon) {
  locationLoads.push_back(file + L"," + std::to_wstring(index));
  int unused = 0;
  return FakeIcon(file, icon, &unused);
}

// A one-entry ICO whose PNG's header says side × side (the rest is not read by the fake).
std::string IconFileOf(uint32_t side) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (int i = 0; i < 2; ++i) {
    for (int s = 24; s >= 0; s -= 8) png += static_cast<char>((side >> s) & 0xFF);
  }
  png.resize(64);
  std::string ico("\0\0\1\0\1\0", 6);
  ico += std::string(8, '\0');
  for (uint32_t v : {static_cast<uint32_t>(png.size()), 22u}) {
    for (int s = 0; s < 32; s += 8) ico += static_cast<char>((v >> s) & 0xFF);
  }
  return ico + png;
}

TEST(IconCache, InternetShortcutsShowTheirKindOrTheIconTheyName) {
  ClearIconCache();
  std::wstring folder = drawertest::NewScratchFolder(L"links");
  std::wstring icons = folder + L"\\site.ico";
  drawertest::WriteBytes(icons, IconFileOf(32));
  // An icon file whose image is too large to load is never handed on: the kind's icon shows.
  drawertest::WriteBytes(folder + L"\\huge.ico", IconFileOf(16384));
  drawertest::WriteBytes(folder + L"\\huge.url", "[InternetShortcut]\r\nIconFile=" + Ansi(folder + L"\\huge.ico") + "\r\n");
  for (int i = 0; i < 6; ++i) {
    std::string text = "[InternetShortcut]\r\nURL=http://127.0.0.1/" + std::to_string(i) + "\r\n";
    if (i >= 3) text += "IconIndex=" + std::to_string(i / 5) + "\r\nIconFile=" + Ansi(icons) + "\r\n";
    drawertest::WriteBytes(folder + L"\\link" + std::to_wstring(i) + L".url", text);
  }
  drawertest::WriteBytes(folder + L"\\elsewhere.url", "[InternetShortcut]\r\nIconFile=C:\\missing\\x.ico\r\n");
  pathLoads.clear();
  kindLoads.clear();
  locationLoads.clear();
  IconSource = {CountedPathIcon, FakeNow, CountedKindIcon, CountedLocationIcon};
  std::vector<Gdiplus::GpImage*> shown;
  for (int frame = 0; frame < 3; ++frame) {
    for (int i = 0; i < 6; ++i) {
      Gdiplus::GpImage* image = GetFileIconImage(folder + L"\\link" + std::to_wstring(i) + L".url");
      ASSERT_NE(image, nullptr) << i;
      if (frame == 0) shown.push_back(image);
      EXPECT_EQ(image, shown[i]) << frame;
    }
  }
  EXPECT_NE(GetFileIconImage(folder + L"\\elsewhere.url"), nullptr);
  EXPECT_EQ(GetFileIconImage(folder + L"\\huge.url"), shown[0]);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(shown[0], shown[2]);
  EXPECT_EQ(GetFileIconImage(folder + L"\\elsewhere.url"), shown[0]);
  EXPECT_EQ(shown[3], shown[4]);
  EXPECT_NE(shown[3], shown[5]);
  EXPECT_NE(shown[3], shown[0]);
  EXPECT_TRUE(pathLoads.empty());
  EXPECT_EQ(kindLoads, (std::vector<std::wstring>{L"file.url"}));
  EXPECT_EQ(locationLoads, (std::vector<std::wstring>{icons + L",0", icons + L",1"}));
  IconSource = kRealIconSource;
  drawertest::RemoveTree(folder);
  ClearIconCache();
}

// Entries in the process's system image lists (large and small), which nothing ever frees.
int SystemImageListEntries() {
  HIMAGELIST large = nullptr, small = nullptr;
  if (!Shell_GetImageLists(&large, &small)) return -1;
  return ImageList_GetImageCount(large) + ImageList_GetImageCount(small);
}

// The real shell: many distinct internet shortcuts add no system image list entry and no GDI object
// once the first few are shown.
TEST(IconCache, RealInternetShortcutsCostNothingPerFile) {
  ClearIconCache();
  std::wstring folder = drawertest::NewScratchFolder(L"reallinks");
  const int kLinks = 60;
  for (int i = 0; i < kLinks; ++i) {
    drawertest::WriteBytes(folder + L"\\site" + std::to_wstring(i) + L".url",
                           "[InternetShortcut]\r\nURL=http://127.0.0.1/" + std::to_string(i) + "\r\n");
  }
  DWORD warmObjects = 0;
  int warmEntries = 0;
  Gdiplus::GpImage* first = nullptr;
  for (int i = 0; i < kLinks; ++i) {
    Gdiplus::GpImage* image = GetFileIconImage(folder + L"\\site" + std::to_wstring(i) + L".url");
    ASSERT_NE(image, nullptr) << i;
    if (i == 0) first = image;
    EXPECT_EQ(image, first) << i;
    if (i == 9) {
      warmObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
      warmEntries = SystemImageListEntries();
    }
  }
  ASSERT_GE(warmEntries, 0);
  EXPECT_EQ(SystemImageListEntries(), warmEntries) << "over " << kLinks - 10 << " shortcuts";
  DWORD objects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  EXPECT_LT(objects, warmObjects + 20u) << warmObjects << " -> " << objects;
  drawertest::RemoveTree(folder);
  ClearIconCache();
}

TEST(IconCache, RealShellIconsOfOrdinaryFilesShareOneImage) {
  ClearIconCache();
  std::wstring folder = drawertest::NewScratchFolder(L"icons");
  drawertest::WriteBytes(folder + L"\\a.txt", "a");
  drawertest::WriteBytes(folder + L"\\b.txt", "b");
  Gdiplus::GpImage* a = GetFileIconImage(folder + L"\\a.txt");
  Gdiplus::GpImage* b = GetFileIconImage(folder + L"\\b.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  UINT w = 0;
  Gdiplus::DllExports::GdipGetImageWidth(a, &w);
  EXPECT_EQ(static_cast<int>(w), GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(GetFileIconImage(folder + L"\\missing.txt"), nullptr);
  drawertest::RemoveTree(folder);
  ClearIconCache();
}

// Names that end in "." or " " are looked at by their exact names: they show their kind's icon, and
// no failure is noted for them.
TEST(IconCache, NamesEndingInADotOrABlankGetTheirIcons) {
  ClearIconCache();
  std::wstring folder = drawertest::NewScratchFolder(L"oddnames");
  const struct {
    const wchar_t* name;
    bool folder;
  } entries[] = {{L"trailing dot.txt.", false}, {L"trailing blank.txt ", false}, {L"odd folder.", true}};
  for (const auto& e : entries) {
    std::wstring path = folder + L"\\" + e.name;
    if (e.folder) {
      ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr));
    } else {
      ASSERT_TRUE(drawertest::WriteBytes(L"\\\\?\\" + path, "x"));
    }
    EXPECT_NE(GetFileIconImage(path), nullptr) << testing::PrintToString(path);
  }
  EXPECT_EQ(GetIconCacheCounts().failures, 0u);
  drawertest::RemoveTree(folder);
  ClearIconCache();
}

}  // namespace
