/*
 * Binds the plain layout formulas to the drawer's global state. GatherPanelLayout takes the
 * snapshot that painting reads, and the one-argument and two-argument overloads answer single
 * questions for a given tab or window height. Heights depend on whether the chips need their own
 * row, which depends on the chip band, so CurrentChipBand is reached from nearly every height
 * question and keeps its last result. Everything here reads unguarded globals and statics, so the
 * calls belong on one thread.
 */
#include "Drawer/window/panel_layout_state.h"

#include <array>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"

ChipBandTextSet ChipBandTexts;

namespace {

int TabCount() { return static_cast<int>(DrawerTabs.size()); }
bool ValidTab(int i) { return i >= 0 && i < TabCount(); }

// The x-side of the layout for tab i in a W-wide window: what the chip band's rooms depend on.
PanelLayout RowLayout(int W, int i) {
  PanelLayout l;
  l.m = PanelMetrics;
  // PanelPlacement.width is 0 until a placement is recorded; the full panel width stands in for
  // it.
  l.W = W > 0 ? W : PanelMetrics.BodyWidth + PanelMetrics.StripWidth;
  l.tabCount = TabCount();
  l.currentTab = ValidTab(i) ? i : -1;
  l.chipTab = l.currentTab >= 0 && IsChipCategory(DrawerTabs[i].category);
  l.browseMode = !BrowsePath.empty();
  l.quickView = !LastFolder.empty();
  l.searchMode = SearchMode;
  l.scopeSet = !SearchScope.empty();
  l.searchBoxOpen = SearchFocus || !QueryText.empty() || HistoryDropdownOpen;
  return l;
}

// Needs the search and mode fields of l filled in, but not chipRow itself, which CurrentChipBand
// doesn't read.
bool ChipRowFor(const PanelLayout& l) {
  return l.chipTab && !l.browseMode && CurrentChipBand(l).ownRow;
}

}  // namespace

// Collects what the band is built from, compares it with the kept key and rebuilds on a
// difference. One band is kept, so asking in turn for two tabs with different keys rebuilds it
// each time, and a reference held from the earlier call then shows the other tab's chips.
const ChipBand& CurrentChipBand(const PanelLayout& l) {
  static const ChipBand none;
  if (l.currentTab < 0 || l.currentTab >= TabCount() || l.browseMode) return none;
  const DrawerTab& tab = DrawerTabs[l.currentTab];
  const FacetKind kind = ChipKindForCategory(tab.category, CountDistinctTypes(tab));
  if (kind < 1 || kind > kFacetKindCount) return none;
  const int x0 = Px(l.m, 16);
  ChipBandInput in;
  in.tab = &tab;
  // The quick filter applies to the current tab; the band of another tab is built with none.
  in.quickFilter = l.currentTab == CurrentTab ? QuickFilter : 0;
  in.previousMediaClass = MediaClassShown;
  in.room = static_cast<float>(l.W - l.m.StripWidth - Px(l.m, 16) - x0);
  // Without quick view the search box (the funnel while collapsed) and the folder button may share the
  // band's row: the chips then stop one gap before the box. Names must fit beside the open box, so that
  // they keep their row while the user searches; the Inbox's glyphs make room as the box opens.
  if (!l.quickView) {
    // At 96 dpi in a 374 px window outside a search, the open box starts at 170 and leaves 170 - 6
    // - 16 = 148 px for chips; the collapsed one starts at 270 and leaves 248.
    PanelLayout open = l;
    open.searchBoxOpen = kind != 1 || l.searchBoxOpen;
    in.besideRoom = static_cast<float>(SearchBoxRect(open).left - Px(l.m, 6) - x0);
  }

  // The band is asked for at every step and paint, and rescans find the same files: it is built again
  // only when what it is built from changes.
  struct Key {
    FacetKind kind = 0;
    std::array<int64_t, 128> counts{};
    int32_t quickFilter = 0, previousMediaClass = 0;
    float room = 0, besideRoom = 0;
    int dpi = 0;
    bool texts = false;
    // Compares all members, so a new input to the band has to become a member here, or a stale
    // band is returned.
    bool operator==(const Key&) const = default;
  };
  static Key kept;
  static std::wstring keptAll;  // the texts' language
  static ChipBand keptBand;
  static bool valid = false;
  const ChipBandTextSet& t = ChipBandTexts;
  Key now;
  now.kind = kind;
  for (const DrawerItem& item : tab.items) {
    int32_t key = GroupKeyFor(item, kind);
    // The bound keeps keys outside 0 to 127 from writing beyond the array.
    if (key >= 0 && key < static_cast<int32_t>(now.counts.size())) ++now.counts[static_cast<size_t>(key)];
  }
  now.quickFilter = in.quickFilter;
  now.previousMediaClass = in.previousMediaClass;
  now.room = in.room;
  now.besideRoom = in.besideRoom;
  now.dpi = l.m.Dpi;
  now.texts = static_cast<bool>(t.label);
  if (valid && kept == now && keptAll == t.all) return keptBand;
  const PanelMetricsRecord m = l.m;
  TextMeasure width = t.width ? t.width : [m](const std::wstring& text) {
    return static_cast<float>(text.size()) * static_cast<float>(Px(m, 7));
  };
  auto same = [](const wchar_t* text) { return std::wstring(text); };
  auto label = [&](FacetKind k, int32_t key) {
    return t.label ? t.label(k, key) : FacetLabelWith(k, key, same, nullptr);
  };
  keptBand = BuildChipBand(in, l.m, label, t.label ? t.all : L"全部", t.label ? t.other : L"其他", width);
  // The key is stored after the build, so an exception from BuildChipBand leaves the old key with
  // the old band.
  kept = now;
  keptAll = t.all;
  valid = true;
  return keptBand;
}

PanelMetricsRecord StripMetrics(int H) { return FitTabStrip(PanelMetrics, H, TabCount()); }

int TabTop(int i) { return TabTop(StripMetrics(PanelPlacement.H), PanelPlacement.H, TabCount(), i); }

int DesiredPanelHeight(int i) {
  if (!ValidTab(i)) return 0;
  bool browse = !BrowsePath.empty();
  // Counts the tab's items rather than the filtered ViewIndex, so the wanted height doesn't drop
  // while a filter narrows the list.
  int64_t rows = browse ? static_cast<int64_t>(DisplayRows.size()) : static_cast<int64_t>(DrawerTabs[i].items.size());
  bool chipRow = ChipRowFor(RowLayout(PanelPlacement.width, i));
  return DesiredPanelHeight(PanelMetrics, browse, !LastFolder.empty(), IsChipCategory(DrawerTabs[i].category), chipRow,
                            rows);
}

// The tab index has no effect on the result.
int PanelMaxHeight(int H, int) { return PanelMaxHeight(PanelMetrics, H); }

// An invalid tab wants height 0, which leaves the session's height, capped at the maximum.
int PanelHeightFor(int H, int i) {
  return PanelHeightFor(DesiredPanelHeight(i), PanelMaxHeight(H, i), PanelAnimation.SessionMaxHeight);
}

int BodyTop(int H, int i) {
  const PanelMetricsRecord m = StripMetrics(H);
  // Two tabs at 96 dpi in H 600 put tab 1 at 283; a body 402 high would pass 590, so it starts at
  // 188.
  return BodyTopFor(TabTop(m, H, TabCount(), i), PanelHeightFor(H, i), m.StripMargin, H - m.StripMargin);
}

uint32_t CurrentDrawerAccent() { return ValidTab(CurrentTab) ? DrawerTabs[CurrentTab].accent : 0xD47800; }

bool PlacementKeepsSize() {
  const PanelAnimationRecord& a = PanelAnimation;
  // The target covers an opening that hasn't moved yet, the reveal a closing whose target is
  // already 0.
  return a.DrawerTarget > 0 || a.DrawerReveal > 0.01 || a.StripTarget > 0 || a.StripReveal > 0.01;
}

PanelLayout GatherPanelLayout(int W, int H) {
  PanelLayout l;
  // Fitted metrics, so that the tabs are drawn and hit at the heights the strip really has.
  l.m = StripMetrics(H);
  l.W = W;
  l.H = H;
  l.tabCount = TabCount();
  l.currentTab = ValidTab(CurrentTab) ? CurrentTab : -1;
  l.chipTab = l.currentTab >= 0 && IsChipCategory(DrawerTabs[l.currentTab].category);
  l.browseMode = !BrowsePath.empty();
  l.quickView = !LastFolder.empty();
  l.searchMode = SearchMode;
  l.scopeSet = !SearchScope.empty();
  l.searchBoxOpen = SearchFocus || !QueryText.empty() || HistoryDropdownOpen;
  // Must follow the mode, tab and search fields above, which decide how much room the chips get.
  l.chipRow = ChipRowFor(l);
  l.drawerReveal = PanelAnimation.DrawerReveal;
  l.panelHeight = PanelAnimation.PanelHeight;
  // Without an open tab the body keeps top 0 and height 0.
  if (l.currentTab >= 0) {
    BodyExtent(PanelAnimation.DrawerReveal, PanelAnimation.PanelTop, PanelAnimation.PanelHeight,
               BodyTop(H, l.currentTab), PanelHeightFor(H, l.currentTab), &l.bodyTop, &l.bodyHeight);
  }
  l.rowCount = static_cast<int>(l.browseMode ? DisplayRows.size() : ViewIndex.size());
  l.scrollRow = ScrollRow;
  // These three point at the live globals, not at copies: a snapshot kept across a change to them
  // sees the new contents.
  l.chips = &FacetChips;
  l.breadcrumbs = &BreadcrumbHits;
  l.nameSpans = &RowNameSpans;
  l.quickViewRect = QuickViewRect;
  return l;
}
