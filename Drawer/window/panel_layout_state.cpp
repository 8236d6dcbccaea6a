#include "Drawer/window/panel_layout_state.h"

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_animation.h"

namespace {

int TabCount() { return static_cast<int>(DrawerTabs.size()); }
bool ValidTab(int i) { return i >= 0 && i < TabCount(); }

}  // namespace

PanelMetricsRecord StripMetrics(int H) { return FitTabStrip(PanelMetrics, H, TabCount()); }

int TabTop(int i) { return TabTop(StripMetrics(PanelPlacement.H), PanelPlacement.H, TabCount(), i); }

int DesiredPanelHeight(int i) {
  if (!ValidTab(i)) return 0;
  bool browse = !BrowsePath.empty();
  int64_t rows = browse ? static_cast<int64_t>(DisplayRows.size()) : static_cast<int64_t>(DrawerTabs[i].items.size());
  return DesiredPanelHeight(PanelMetrics, browse, !LastFolder.empty(), IsChipCategory(DrawerTabs[i].category), rows);
}

int PanelMaxHeight(int H, int i) { return PanelMaxHeight(PanelMetrics, H, TabTop(StripMetrics(H), H, TabCount(), i)); }

int PanelHeightFor(int H, int i) {
  return PanelHeightFor(DesiredPanelHeight(i), PanelMaxHeight(H, i), PanelAnimation.SessionMaxHeight);
}

int BodyTop(int H, int i) {
  const PanelMetricsRecord m = StripMetrics(H);
  return BodyTopFor(TabTop(m, H, TabCount(), i), PanelHeightFor(H, i), m.StripMargin, H - m.StripMargin);
}

uint32_t CurrentDrawerAccent() { return ValidTab(CurrentTab) ? DrawerTabs[CurrentTab].accent : 0xD47800; }

bool PlacementKeepsSize() {
  const PanelAnimationRecord& a = PanelAnimation;
  return a.DrawerTarget > 0 || a.DrawerReveal > 0.01 || a.StripTarget > 0 || a.StripReveal > 0.01;
}

PanelLayout GatherPanelLayout(int W, int H) {
  PanelLayout l;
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
  l.drawerReveal = PanelAnimation.DrawerReveal;
  l.panelHeight = PanelAnimation.PanelHeight;
  if (l.currentTab >= 0) {
    BodyExtent(PanelAnimation.DrawerReveal, PanelAnimation.PanelTop, PanelAnimation.PanelHeight,
               BodyTop(H, l.currentTab), PanelHeightFor(H, l.currentTab), &l.bodyTop, &l.bodyHeight);
  }
  l.rowCount = static_cast<int>(l.browseMode ? DisplayRows.size() : ViewIndex.size());
  l.scrollRow = ScrollRow;
  l.chips = &FacetChips;
  l.breadcrumbs = &BreadcrumbHits;
  l.nameSpans = &RowNameSpans;
  l.quickViewRect = QuickViewRect;
  return l;
}
