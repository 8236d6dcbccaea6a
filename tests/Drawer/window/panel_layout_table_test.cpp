// Every drawer kind laid out at every dpi, in both languages, with its tab first, in the middle and last,
// with and without quick view, on three work areas: no two controls overlap, every text holds or ends
// in "…" after at least one character, and the body lies in the work area with room for its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Drawer/core/drawer_split.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_layout.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/text_trim.h"
#include "common/ui_strings.h"
#include "common/utf.h"

namespace {

// The order matters: Enter and Check take kBrowse and the kinds after it as browse views (`kind >=
// kBrowse`), so a new drawer kind goes before kBrowse. kKindCount stays last, since it sizes the
// name table and ends the test's loop.
enum Kind { kInbox, kDocuments, kImages, kArchives, kShortcuts, kFolders, kOther, kBrowse, kThisPC, kFullDisk,
            kFullDiskScoped, kContent, kKindCount };
// Indexed by Kind, so the two lists change together. A name left out would leave a null pointer,
// which Describe would turn into a std::string.
const char* const kKindNames[kKindCount] = {"Inbox", "Documents", "Images", "Archives", "Shortcuts", "Folders",
                                            "Other", "browse", "ThisPC", "full-disk", "full-disk-scoped", "content"};
const int kDpis[] = {96, 144, 192};
const int kTabs = 9;
// Sizes are in physical pixels and are not scaled by dpi, so 1024 x 600 at 192 dpi holds only what
// 512 x 300 would at 96.
struct Work {
  int w, h;
} const kWorks[] = {{1280, 800}, {1366, 768}, {1024, 600}};

const uint16_t kEnglish = 0x0409, kChinese = 0x0804;
// Shared state: Enter sets it for each case and Loc reads it at the moment of the call, so a text
// localized before Enter may be in the previous case's language.
uint16_t language = kEnglish;
std::wstring Loc(const wchar_t* text) { return LocalizeForLanguage(text, language); }

// Text widths as "Microsoft YaHei UI" draws them, near enough: a CJK character or "…" is one em, other
// characters 0.6 em, and GDI+ adds a sixth of an em on each side.
float Width(const std::wstring& text, float em) {
  // The third of an em is there even for an empty text. With em 12, "ab…" measures 4 + 7.2 + 7.2 +
  // 12 = 30.4.
  float w = em / 3;
  for (wchar_t c : text) w += (c >= 0x2E80 || c == L'\u2026') ? em : 0.6f * em;
  return w;
}
float Em(int size, int dpi) { return static_cast<float>(ScaleLength(size, dpi)); }

struct Box {
  const char* what;
  float left, top, right, bottom;
};
// Both axes must share more than 0.01 px, so boxes that only touch, such as 0..10 and 10..20, do
// not overlap, and float rounding raises no false fault.
bool Overlap(const Box& a, const Box& b) {
  return std::min(a.right, b.right) - std::max(a.left, b.left) > 0.01f &&
         std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > 0.01f;
}
Box BoxOf(const char* what, const LayoutRect& r) {
  return Box{what, static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
             static_cast<float>(r.bottom)};
}

DrawerTab TabOf(int category, const std::wstring& name, const std::vector<std::pair<std::wstring, uint64_t>>& files,
                uint32_t attributes = 0x20) {
  DrawerTab tab;
  tab.name = name;
  tab.category = category;
  for (const auto& f : files) tab.items.push_back(MakeDrawerItem(L"C:\\Users\\me\\Desktop\\", f.first, attributes, f.second));
  return tab;
}

// The index makes the names distinct, and the second values run 1000, 2000, 3000 and so on. An
// empty `ext` gives names without an extension, as the folders need.
std::vector<std::pair<std::wstring, uint64_t>> Named(const wchar_t* stem, const wchar_t* ext, int n) {
  std::vector<std::pair<std::wstring, uint64_t>> files;
  for (int i = 0; i < n; ++i) files.push_back({std::wstring(stem) + std::to_wstring(i) + ext, 1000u * (i + 1)});
  return files;
}

// The drawer a kind opens (browse and the search views open from a documents drawer).
DrawerTab DrawerFor(Kind kind) {
  switch (kind) {
    case kInbox:
      return TabOf(kCategoryInbox, L"Inbox", {{L"report.docx", 1}, {L"photo.png", 1}, {L"song.mp3", 1}, {L"pack.zip", 1},
                                              {L"setup.exe", 1}, {L"site.lnk", 1}, {L"notes.xyz", 1}});
    case kImages:
      return TabOf(kCategoryImages, L"Images", {{L"a.png", 100}, {L"b.png", 1u << 20}, {L"c.jpg", 5u << 20},
                                                {L"d.png", 20u << 20}, {L"e.gif", 90u << 20}});
    case kArchives:
      return TabOf(kCategoryArchives, L"Archives", {{L"a.zip", 1}, {L"b.rar", 1}, {L"c.7z", 1}, {L"d.iso", 1},
                                                    {L"e.tar", 1}, {L"f.cab", 1}});
    case kShortcuts:
      // The first name has 56 characters, about 475 px at em 14, while a row at 96 dpi leaves its
      // name at most 262, so this case needs the cut with "…".
      return TabOf(kCategoryShortcuts, L"Shortcuts",
                   {{L"A very long shortcut name that runs under the funnel.lnk", 1}, {L"b.lnk", 1}, {L"c.url", 1}});
    case kFolders:
      return TabOf(kCategoryFolders, L"Folders", Named(L"A rather long folder name ", L"", 4), 0x10);
    case kOther:
      return TabOf(kCategoryOther, L"Other", Named(L"A long name of something else ", L".xyz", 11));
    default:
      return TabOf(kCategoryDocuments, L"Documents",
                   {{L"report.docx", 1}, {L"budget.xlsx", 1}, {L"slides.pptx", 1}, {L"paper.pdf", 1},
                    {L"tool.py", 1}, {L"readme.txt", 1}, {L"notes.md", 1}, {L"old.doc", 1}, {L"page.html", 1},
                    {L"data.csv", 1}, {L"letter.rtf", 1}});
  }
}

// The rows a browse or search view lists, and their labels.
std::vector<std::wstring> BrowseRows(Kind kind) {
  std::vector<std::wstring> rows;
  if (kind == kThisPC) {
    rows = {L"::QuickAccess", L"C:\\Users\\me\\Desktop", L"C:\\Users\\me\\Documents", L"C:\\Users\\me\\Downloads",
            L"::SectionRule", L"C:\\", L"D:\\", L"E:\\", L"Z:\\"};
  } else {
    int n = kind == kBrowse ? 12 : 20;
    for (int i = 0; i < n; ++i) rows.push_back(L"C:\\Users\\me\\Documents\\A file found somewhere " + std::to_wstring(i) + L".txt");
  }
  return rows;
}

// The search starts at size - 2 to step over a trailing backslash: "D:\" then finds none and is
// shown whole, while "C:\Users\me\Desktop" gives "Desktop".
std::wstring RowLabel(const std::wstring& path) {
  if (path == L"C:\\") return Loc(L"本地磁盘") + L" (C:)";
  size_t slash = path.find_last_of(L'\\', path.size() - 2);
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// `tab` is the place, from 0 to kTabs - 1, where the kind's drawer is put; the other tabs get a
// plain documents drawer.
struct Case {
  Kind kind;
  int dpi;
  bool chinese;
  int tab;
  bool quickView;
  Work work;
  bool searching = false;  // the search box has the focus (open in a drawer)
};

// Gives for example "browse @144 zh tab 4 quick view 1280x800 searching", enough to set up one
// failing case again by hand.
std::string Describe(const Case& c) {
  return std::string(kKindNames[c.kind]) + " @" + std::to_string(c.dpi) + (c.chinese ? " zh" : " en") + " tab " +
         std::to_string(c.tab) + (c.quickView ? " quick view" : "") + " " + std::to_string(c.work.w) + "x" +
         std::to_string(c.work.h) + (c.searching ? " searching" : "");
}

// Sets the drawer's state as the program would hold it for the case.
void Enter(const Case& c) {
  // Must come first, because the Loc calls below translate into this language.
  language = c.chinese ? kChinese : kEnglish;
  static const wchar_t* const kSources[kCategoryCount] = {L"文档", L"图片", L"音视频", L"压缩包",
                                                          L"程序", L"快捷方式", L"文件夹", L"其他"};
  // Static because the label callback below uses it after Enter has returned; an ordinary local
  // would be gone by then. Its contents are refilled for each case.
  static std::wstring names[kCategoryCount];
  for (int i = 0; i < kCategoryCount; ++i) names[i] = Loc(kSources[i]);
  const float em11 = Em(11, c.dpi);
  // The em is captured by value, as the callback outlives this call.
  ChipBandTexts.width = [em11](const std::wstring& t) { return Width(t, em11); };
  ChipBandTexts.label = [](FacetKind kind, int32_t key) {
    return FacetLabelWith(kind, key, Loc, names);
  };
  ChipBandTexts.all = Loc(L"全部");
  ChipBandTexts.other = Loc(L"其他");

  PanelMetrics = ComputePanelMetrics(c.dpi);
  // Passing false with a zero size makes the placement ignore any earlier size; a panel that
  // counts as shown would keep the larger size of a previous case.
  PlacementRect p = ComputePanelPlacement(PanelMetrics, LayoutRect{0, 0, c.work.w, c.work.h}, false, 0, 0);
  PanelPlacement = PanelPlacementRecord();
  PanelPlacement.x = p.x;
  PanelPlacement.y = p.y;
  PanelPlacement.width = p.width;
  PanelPlacement.height = p.height;
  PanelPlacement.H = p.height;
  PanelAnimation = PanelAnimationRecord();

  // All nine tabs are filled before one is replaced, so the strip has the same number of tabs in
  // each case and only the position of the tested drawer changes.
  DrawerTabs.assign(kTabs, TabOf(kCategoryDocuments, L"Documents", Named(L"doc", L".txt", 2)));
  DrawerTabs[c.tab] = DrawerFor(c.kind);
  CurrentTab = c.tab;
  QuickFilter = 0;
  MediaClassShown = -1;
  QueryText.clear();
  SearchFocus = c.searching;
  HistoryDropdownOpen = false;
  LastFolder = c.quickView ? L"C:\\Users\\me\\Documents\\Projects" : L"";
  // The full-disk kinds search in mode 1, content in mode 2 and the rest in mode 0. The scope on
  // the next line is what tells the two full-disk kinds apart.
  SearchMode = c.kind == kFullDisk || c.kind == kFullDiskScoped ? 1 : (c.kind == kContent ? 2 : 0);
  SearchScope = c.kind == kFullDiskScoped || c.kind == kContent ? L"C:\\Users\\me\\Documents" : L"";
  bool browse = c.kind >= kBrowse;
  BrowsePath = !browse ? L"" : (c.kind == kThisPC ? L"::ThisPC" : (c.kind == kBrowse ? L"C:\\Users\\me\\Documents" : L"::Search"));
  DisplayRows = browse ? BrowseRows(c.kind) : std::vector<std::wstring>();
  // The view lists the items in their own order with no filter, so row k is item k. Check relies
  // on this when it takes a row's name from items[k].
  ViewIndex.clear();
  for (size_t i = 0; i < DrawerTabs[c.tab].items.size(); ++i) ViewIndex.push_back(static_cast<int32_t>(i));
}

// Checks one case; returns the faults found.
std::vector<std::string> Check(const Case& c) {
  // Has to run before the layout is gathered, since the case reaches the layout through the
  // globals that Enter fills.
  Enter(c);
  std::vector<std::string> faults;
  // Faults are collected rather than ending the check, so one run reports all that is wrong with a
  // case.
  auto fault = [&](const std::string& what) { faults.push_back(what); };
  const float em11 = Em(11, c.dpi), em14 = Em(14, c.dpi);
  // A text box of width `room` holds `text` whole or cut with "…" after at least one character.
  auto holds = [&](const char* what, const std::wstring& text, float room, int mode, float em) {
    // Whole means that the trimmer returned the text unchanged and that it also fits by Width. A
    // cut text needs two characters or more with "…" at the end, so a lone "…" or an empty result
    // is a fault.
    std::wstring shown = TrimLineToWidth(text, room, mode, [em](const std::wstring& t) { return Width(t, em); });
    bool whole = shown == text && Width(text, em) <= room;
    bool cut = shown.size() >= 2 && shown.back() == L'\u2026';
    if (!whole && !cut) fault(std::string(what) + " shows \"" + WideToUtf8(shown) + "\"");
  };

  const int H = PanelPlacement.H;
  PanelLayout l = GatherPanelLayout(PanelPlacement.width, H);
  // Stands for a panel at rest, fully open. In mid-animation the hit tests further down would
  // answer differently: at a reveal of 0.5 the corner button is not hit at all.
  l.drawerReveal = 1;
  l.panelHeight = l.bodyHeight;
  const PanelMetricsRecord& m = l.m;
  const int top = l.bodyTop, bottom = l.bodyTop + l.bodyHeight;
  // The body's controls lie between these two edges; the tab strip begins at `right`. At 96 dpi
  // they are 16 and 330.
  const float x0 = static_cast<float>(Px(m, 16)), right = static_cast<float>(l.W - m.StripWidth);
  std::vector<Box> boxes;
  boxes.push_back(Box{"header", 0, static_cast<float>(top), right, static_cast<float>(top + m.HeaderHeight)});

  // The body keeps its place and height while the user searches.
  if (c.searching) {
    // Place and height are worked out again with the focus off and compared with the gathered
    // ones. The focus is then restored, so that the steps below still see the case's own state.
    SearchFocus = false;
    int restTop = BodyTop(H, c.tab), restHeight = PanelHeightFor(H, c.tab);
    SearchFocus = true;
    if (restTop != top || restHeight != l.bodyHeight) fault("the body moves when the search box opens");
  }

  // The body within the window and the work area.
  int screenTop = PanelPlacement.y + top, screenBottom = PanelPlacement.y + bottom;
  // `top` and `bottom` count from the window's top, the screen values from the work area's, which
  // starts at 0. The body must pass both tests, as a window may itself reach past the work area.
  if (top < 0 || bottom > H || screenTop < 0 || screenBottom > c.work.h) {
    fault("body " + std::to_string(screenTop) + ".." + std::to_string(screenBottom) + " leaves the work area");
  }

  // The row of the search box.
  if (c.kind < kBrowse || l.searchMode == 0 || l.scopeSet) boxes.push_back(BoxOf("corner button", CornerButtonRect(l)));
  LayoutRect search = SearchBoxRect(l);
  if (l.searchMode != 0 && !l.scopeSet) search = SubHeaderRowRect(l);
  boxes.push_back(BoxOf("search box", search));
  if (l.searchMode != 0) holds("search placeholder", Loc(L"全盘搜索…"), static_cast<float>(search.right - search.left - Px(m, 26)), 4, em11);
  if (l.browseMode && l.searchMode == 0) {
    const char* names[3] = {"this-pc button", "up button", "back button"};
    float y = static_cast<float>(top + m.HeaderHeight + Px(m, 4)), h = static_cast<float>(m.SubHeaderHeight - Px(m, 8));
    for (int k = 0; k < 3; ++k) {
      // The step is scaled first and then multiplied, as the toolbar's hit test does. At 110 dpi
      // the third button starts at 18 + 2 * 28 = 74, where scaling 16 + 48 in one go gives 73.
      float left = x0 + static_cast<float>(Px(m, 24) * k);
      boxes.push_back(Box{names[k], left, y, left + static_cast<float>(Px(m, 22)), y + h});
    }
    // The max keeps the width from going negative when the search box reaches left over the start
    // of the path; the line is then zero wide and its text is judged against no room.
    float pathLeft = x0 + static_cast<float>(Px(m, 74)), pathRight = std::max(pathLeft, search.left - static_cast<float>(Px(m, 4)));
    boxes.push_back(Box{"path line", pathLeft, y, pathRight, y + h});
    holds("path line", BrowsePath == L"::ThisPC" ? Loc(L"此电脑") : BrowsePath, pathRight - pathLeft, 5, em11);
  }
  if (!l.browseMode && l.quickView) {
    LayoutRect row = SubHeaderRowRect(l);
    std::wstring label = Loc(L"我的桌面");
    // The chip is as wide as its label plus 16, but stops short of the search box. At 96 dpi
    // "我的桌面" measures about 47.7, so the chip is 63.7 wide and leaves its text 51.7. Below 30
    // scaled px no chip is placed.
    float width = std::min(Width(label, em11) + static_cast<float>(Px(m, 16)), search.left - static_cast<float>(Px(m, 6)) - x0);
    if (width >= static_cast<float>(Px(m, 30))) {
      boxes.push_back(Box{"folder chip", x0 + Px(m, 2), static_cast<float>(row.top), x0 + Px(m, 2) + width,
                          static_cast<float>(row.bottom)});
      holds("folder chip", label, width - static_cast<float>(Px(m, 12)), 5, em11);
    }
  }

  // The chips, where the painter puts them and where a click finds them.
  const ChipBand& band = CurrentChipBand(l);
  // Outside browsing, the layout and the band must agree on whether there are chips, because the
  // list's top depends on the layout's answer.
  if (!l.browseMode && l.chipTab != (band.kind != 0)) fault("chip band kind " + std::to_string(band.kind));
  std::vector<FacetChip> hits;
  float chipTop = static_cast<float>(ChipBandTop(l) + Px(m, 3));
  float x = x0;
  for (size_t i = 0; i < band.runs.size(); ++i) {
    float w = band.widths[i];
    boxes.push_back(Box{"chip", x, chipTop, x + w, chipTop + static_cast<float>(Px(m, 20))});
    // Chips of a compressed band of kind 1 are excused from showing readable text, but they still
    // need the least width checked on the next line.
    if (!(band.compressed && band.kind == 1)) holds("chip", band.runs[i].text, w, 3, em11);
    if (w < static_cast<float>(Px(m, 8))) fault("a chip " + std::to_string(w) + " px wide");
    hits.push_back(FacetChip{x, w, band.runs[i].code});
    x += w + band.gap;
  }
  // The layout keeps a pointer to this local vector, so `hits` must live as long as `l` is used
  // for hit tests.
  l.chips = &hits;
  for (const FacetChip& chip : hits) {
    // The click goes to the middle of the chip: one 40 px wide at x = 16 is tried at x = 36, half
    // way down its 20 scaled px. It must give that chip's own code and no row.
    int cx = static_cast<int>(chip.x + chip.width / 2), cy = static_cast<int>(chipTop) + Px(m, 10);
    if (FacetChipAtPoint(l, cx, cy) != chip.code) fault("a click on a chip misses it");
    if (RowAtPoint(l, cx, cy) >= 0) fault("a click on a chip lands on a row");
  }

  // The rows.
  int count = l.rowCount;
  int fit = VisibleRowCount(l, top, l.bodyHeight);
  // A list of two rows needs both in sight, a longer one at least three.
  int want = std::min(count, 3);
  if (fit < want) fault("shows " + std::to_string(fit) + " rows of " + std::to_string(count));
  int listTop = ListTopOffset(l, top);
  // The row loses 8 scaled px on each side and 6 more when the list does not fit whole: 314 or 308
  // at 96 dpi.
  float rowWidth = right - static_cast<float>(Px(m, 8)) - Px(m, 8) - (fit < count ? Px(m, 6) : 0);
  // Bounded by both numbers, since a tall body can have room for more rows than the list holds.
  // Each box is 2 px short of its row at top and bottom.
  for (int k = 0; k < std::min(fit, count); ++k) {
    float y = static_cast<float>(listTop + k * m.RowHeight + 2);
    boxes.push_back(Box{"row", static_cast<float>(Px(m, 8)), y, Px(m, 8) + rowWidth, y + m.RowHeight - 4});
    if (y + m.RowHeight - 4 > bottom) fault("a row passes the body's bottom");
    std::wstring label = l.browseMode ? RowLabel(DisplayRows[k]) : DrawerTabs[c.tab].items[k].name;
    // Entries that start with "::" are markers rather than paths, so their text is not measured.
    if (label.rfind(L"::", 0) != 0) holds("row name", label, rowWidth - static_cast<float>(Px(m, 52)), 3, em14);
  }

  // Controls that a click finds: the corner button and the search box are not rows.
  LayoutRect corner = CornerButtonRect(l);
  int cx = (corner.left + corner.right) / 2, cy = (corner.top + corner.bottom) / 2;
  if (RowAtPoint(l, cx, cy) >= 0) fault("a click on the corner button lands on a row");
  // Uses the corner button's height on the screen, as the two controls share a row.
  if (RowAtPoint(l, (search.left + search.right) / 2, cy) >= 0) fault("a click on the search box lands on a row");

  for (size_t i = 0; i < boxes.size(); ++i) {
    // Starting at i + 1 compares each pair once and never a box with itself.
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      if (Overlap(boxes[i], boxes[j])) fault(std::string(boxes[i].what) + " overlaps " + boxes[j].what);
    }
  }
  return faults;
}

// Runs 12 kinds x 3 dpis x 2 languages x 3 tabs x 2 quick view states x 3 work areas x 2 search
// states, 2592 cases in all. A value added to one list multiplies the whole.
TEST(PanelLayoutTable, EveryDrawerEverywhere) {
  int cases = 0, failed = 0;
  for (int kind = 0; kind < kKindCount; ++kind) {
    for (int dpi : kDpis) {
      for (bool chinese : {false, true}) {
        for (int tab : {0, kTabs / 2, kTabs - 1}) {
          for (bool quickView : {false, true}) {
            for (const Work& work : kWorks) {
              for (bool searching : {false, true}) {
                Case c{static_cast<Kind>(kind), dpi, chinese, tab, quickView, work, searching};
                std::vector<std::string> faults = Check(c);
                ++cases;
                if (faults.empty()) continue;
                ++failed;
                std::string all;
                for (const std::string& f : faults) all += "\n  " + f;
                // ADD_FAILURE does not end the test, so the remaining cases still run and the last
                // line can give the total.
                ADD_FAILURE() << Describe(c) << all;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failed, 0) << "of " << cases;
}

}  // namespace
