// Where things are in the drawer panel: placement, strip and body geometry and the hit tests.
// The formulas are plain functions of a PanelLayout, a snapshot of what they read.
#pragma once
#include <cstdint>
#include <vector>

#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_metrics.h"

// The last placement given to the window, and its height H that every formula uses.
struct PanelPlacementRecord {
  int x = 0, y = 0, width = 0, height = 0;
  int H = 0;
  int PlacementCount = 0;  // raised on every actual move or resize
};
extern PanelPlacementRecord PanelPlacement;

// What the layout formulas and hit tests read.
struct PanelLayout {
  PanelMetricsRecord m;
  int W = 0, H = 0;
  int tabCount = 0;
  int currentTab = -1;  // -1 unless a valid tab is open
  bool chipTab = false;  // the open tab has a facet-chip band
  bool chipRow = false;  // its chips take a row of their own below the search box's (ChipBandInput)
  bool browseMode = false;
  bool quickView = false;
  int searchMode = 0;
  bool scopeSet = false;
  bool searchBoxOpen = false;  // focus, a query or the history dropdown
  double drawerReveal = 0;
  double panelHeight = 0;  // the animated height, as IsPointInDrawerBody reads it
  int bodyTop = 0, bodyHeight = 0;
  int rowCount = 0;  // DisplayRows in browse mode, else ViewIndex
  int scrollRow = 0;
  const std::vector<FacetChip>* chips = nullptr;
  const std::vector<BreadcrumbHit>* breadcrumbs = nullptr;
  const RowNameSpanTable* nameSpans = nullptr;
  LayoutRect quickViewRect;
};

double Smoothstep(double t);
// smoothstep(clamp(reveal, 0, 1)): the eased value the painter and the row slide use.
double EasedReveal(double reveal);

// Categories with a facet-chip band: the Inbox and 0..4.
bool IsChipCategory(int category);

// Placement
struct PlacementRect {
  int x = 0, y = 0, width = 0, height = 0;
};
// keepSize: the strip or the drawer is shown or animating, so the window never shrinks below cur.
PlacementRect ComputePanelPlacement(const PanelMetricsRecord& m, const LayoutRect& work, bool keepSize, int curWidth,
                                    int curHeight);

// Strip
// The metrics with the tab height and gap for n tabs in a window of height H: when the strip (every tab
// and "+") is taller than H less its margins, the tabs shrink so it fits, down to MinTabHeight; where
// that is not enough the gaps shrink to 2 px and the tabs below MinTabHeight.
PanelMetricsRecord FitTabStrip(const PanelMetricsRecord& m, int H, int n);
// The least tab height the strip shrinks its tabs to before their gaps: its name box holds a first letter.
int MinTabHeight(const PanelMetricsRecord& m);
int TabStripHeight(const PanelMetricsRecord& m, int n);
int TabStripTop(const PanelMetricsRecord& m, int H, int n);
int TabTop(const PanelMetricsRecord& m, int H, int n, int i);

// Body
// What lies between the header and the list: in browse mode the toolbar row; in a drawer the row of
// the search box and the folder button (with the folder chip in quick view), then the chip band,
// except that chips which fit beside the buttons share their row.
int BandHeight(const PanelMetricsRecord& m, bool browseMode, bool quickView, bool chipTab, bool chipRow);
// The facet-chip band's top: the buttons' row when the chips share it, else the row below it.
int ChipBandTop(const PanelLayout& l);
int DesiredPanelHeight(const PanelMetricsRecord& m, bool browseMode, bool quickView, bool chipTab, bool chipRow,
                       int64_t rows);
// The tallest body: the window less its margins, wherever the tab sits (BodyTopFor moves it up).
int PanelMaxHeight(const PanelMetricsRecord& m, int H);
int PanelHeightFor(int desired, int maxHeight, int sessionMax);
// The body's top: its tab's, moved up so that a body of `height` ends at roomBottom at the latest, and
// never above roomTop (roomBottom 0: the tab's top).
int BodyTopFor(int tabTop, int height, int roomTop, int roomBottom);
// Body top and height: the animated rect while DrawerReveal > 0.02, else the tab's top and PanelHeightFor.
void BodyExtent(double drawerReveal, double panelTop, double panelHeight, int tabTop, int heightFor, int* top,
                int* height);
int ListTopOffset(const PanelLayout& l, int top);
int VisibleRowCount(const PanelLayout& l, int top, int height);

LayoutRect SubHeaderRowRect(const PanelLayout& l);
LayoutRect CornerButtonRect(const PanelLayout& l);
LayoutRect SearchBoxRect(const PanelLayout& l);
LayoutRect SearchBoxIconRect(const PanelLayout& l);

// Hit tests (client coordinates)
bool IsDoubleClick(const ClickRecord& last, uint32_t now, uint32_t doubleClickMs, int dpi, int x, int y);
bool IsPointInDrawerBody(const PanelLayout& l, int x, int y);
bool IsPointInSubHeader(const PanelLayout& l, int x, int y);
int TabIndexAtPoint(const PanelLayout& l, int x, int y);
int BreadcrumbItemAtPoint(const PanelLayout& l, int x, int y);
int FacetChipAtPoint(const PanelLayout& l, int x, int y);
bool IsPointInSearchBox(const PanelLayout& l, int x, int y);
bool IsPointOnOpenFolderButton(const PanelLayout& l, int x, int y);
bool IsPointOnFullDiskSearchButton(const PanelLayout& l, int x, int y);
bool IsPointOnContentSearchToggle(const PanelLayout& l, int x, int y);
int BrowseToolbarButtonAtPoint(const PanelLayout& l, int x, int y);
int RowAtPoint(const PanelLayout& l, int x, int y);
int RowPartAtPoint(const PanelLayout& l, int x, int y, int* row);
