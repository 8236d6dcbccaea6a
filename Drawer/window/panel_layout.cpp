/*
 * Computes the drawer panel's geometry: where the window goes, how tabs, bands, body and rows are
 * laid out, and what a point hits. The functions work on a PanelLayout or plain metrics and change
 * no shared state, so painting and hit testing agree as long as both start from the same snapshot.
 * Lengths in the metrics arrive already scaled, while bare pixel constants go through Px. Vertical
 * positions build on bodyTop, then the header, the band and the list.
 */
#include "Drawer/window/panel_layout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

PanelPlacementRecord PanelPlacement;

namespace {

bool TabOpen(const PanelLayout& l) { return l.currentTab >= 0 && l.currentTab < l.tabCount; }
// Reads the raw reveal, not the eased one; the search box and the corner buttons take hits only
// past the halfway point.
bool DrawerShown(const PanelLayout& l) { return l.drawerReveal > 0.5; }
int StripLeft(const PanelLayout& l) { return l.W - l.m.StripWidth; }

}  // namespace

// Holds 0 and 1 in place and slows near both: 0.25 gives 0.15625. Outside that range it runs off
// (2 gives -4), so EasedReveal clamps first.
double Smoothstep(double t) { return t * t * (3 - 2 * t); }

double EasedReveal(double reveal) {
  double t = reveal < 0 ? 0 : (reveal > 1 ? 1 : reveal);
  return Smoothstep(t);
}

bool IsChipCategory(int category) { return category >= -1 && category <= 4; }

// Docks the window to the right edge of the work area. At 96 dpi a work area from 0 to 1040 gives
// a 374 × 1020 window at y 10.
PlacementRect ComputePanelPlacement(const PanelMetricsRecord& m, const LayoutRect& work, bool keepSize, int curWidth,
                                    int curHeight) {
  PlacementRect r;
  r.width = m.BodyWidth + m.StripWidth;
  r.height = std::max(work.bottom - work.top - Px(m, 20), Px(m, 220));
  if (keepSize) {
    r.width = std::max(r.width, curWidth);
    r.height = std::max(r.height, curHeight);
  }
  r.y = work.top + Px(m, 10);
  r.x = work.right - r.width;
  // This cut comes last and wins over both the 220 px floor and a kept height: a work area 200 px
  // high gives 190, not 220.
  if (r.y + r.height > work.bottom) r.height = work.bottom - r.y;
  return r;
}

PanelMetricsRecord FitTabStrip(const PanelMetricsRecord& m, int H, int n) {
  PanelMetricsRecord fitted = m;
  const int room = H - 2 * m.StripMargin;
  if (n < 1 || TabStripHeight(m, n) <= room) return fitted;
  // The tabs shrink down to the least height, then the gaps down to the least gap, then the tabs again.
  const int pitch = (room - m.AddButtonHeight) / n;
  const int least = std::min(m.TabHeight, MinTabHeight(m));
  // With 8 tabs at 96 dpi, H 600 leaves a pitch of (580 - 34) / 8 = 68, so the gap stays 6 and the
  // tabs become 62.
  if (pitch - m.TabGap >= least) {
    fitted.TabHeight = std::min(m.TabHeight, pitch - m.TabGap);
    return fitted;
  }
  // The gap gives way just far enough to keep the least tab height: a pitch of 36 gives gap 4 and
  // tabs of 32, while a pitch of 30 gives gap 2 and tabs of 28.
  fitted.TabGap = std::max(std::min(m.TabGap, Px(m, 2)), pitch - least);
  fitted.TabHeight = std::max(1, pitch - fitted.TabGap);
  return fitted;
}

int MinTabHeight(const PanelMetricsRecord& m) { return Px(m, 32); }

// A gap follows each tab, the last one too, which sets "+" apart: 8 tabs at 96 dpi take 34 + 8 ×
// 94 = 786.
int TabStripHeight(const PanelMetricsRecord& m, int n) {
  if (n < 0) n = 0;
  return m.AddButtonHeight + n * (m.TabHeight + m.TabGap);
}

int TabStripTop(const PanelMetricsRecord& m, int H, int n) {
  // Centres the strip, but a strip too tall for the window starts at the margin and runs over at
  // the bottom.
  return std::max(m.StripMargin, (H - TabStripHeight(m, n)) / 2);
}

int TabTop(const PanelMetricsRecord& m, int H, int n, int i) {
  return TabStripTop(m, H, n) + i * (m.TabHeight + m.TabGap);
}

// At 96 dpi: 26 in browse mode or without chips, 24 when chips share the buttons' row, 50 when
// they have their own. ChipBandTop repeats the sharing test, so change the two together.
int BandHeight(const PanelMetricsRecord& m, bool browseMode, bool quickView, bool chipTab, bool chipRow) {
  if (browseMode) return m.SubHeaderHeight;
  if (chipTab && !quickView && !chipRow) return m.ChipStripHeight;
  return m.SubHeaderHeight + (chipTab ? m.ChipStripHeight : 0);
}

int ChipBandTop(const PanelLayout& l) {
  bool shared = !l.browseMode && !l.quickView && !l.chipRow;
  return l.bodyTop + l.m.HeaderHeight + (shared ? 0 : l.m.SubHeaderHeight);
}

int DesiredPanelHeight(const PanelMetricsRecord& m, bool browseMode, bool quickView, bool chipTab, bool chipRow,
                       int64_t rows) {
  if (rows < 1) rows = 1;
  // Summed in 64 bits so that a huge row count ends at INT_MAX instead of overflowing. Ten rows
  // without chips at 96 dpi give 42 + 26 + 6 + 320 + 8 = 402.
  int64_t h = m.HeaderHeight + BandHeight(m, browseMode, quickView, chipTab, chipRow);
  h += Px(m, 6) + rows * m.RowHeight + Px(m, 8);
  return static_cast<int>(std::min<int64_t>(h, INT_MAX));
}

int PanelMaxHeight(const PanelMetricsRecord& m, int H) { return std::max(Px(m, 120), H - 2 * m.StripMargin); }

int PanelHeightFor(int desired, int maxHeight, int sessionMax) {
  // sessionMax acts as a floor and maxHeight caps both: desired 300 with a session of 350 gives
  // 350, but a cap of 320 gives 320.
  return std::min(std::max(std::min(desired, maxHeight), sessionMax), maxHeight);
}

int BodyTopFor(int tabTop, int height, int roomTop, int roomBottom) {
  if (roomBottom <= 0) return tabTop;
  // The outer max lets roomTop win when the body is taller than the room. Tab top 400, height 300
  // and room 10 to 590 give 290.
  return std::max(roomTop, std::min(tabTop, roomBottom - height));
}

void BodyExtent(double drawerReveal, double panelTop, double panelHeight, int tabTop, int heightFor, int* top,
                int* height) {
  if (drawerReveal > 0.02) {
    *top = static_cast<int>(panelTop);
    *height = static_cast<int>(panelHeight);
  } else {
    *top = tabTop;
    *height = heightFor;
  }
}

// The result is a y in the same coordinates as `top`, not a distance from it.
int ListTopOffset(const PanelLayout& l, int top) {
  bool chipTab = TabOpen(l) && l.chipTab;
  return top + l.m.HeaderHeight + BandHeight(l.m, l.browseMode, l.quickView, chipTab, l.chipRow) + Px(l.m, 2);
}

int VisibleRowCount(const PanelLayout& l, int top, int height) {
  int room = top + height - ListTopOffset(l, top) - Px(l.m, 8);
  // Rows cut off at the foot don't count, and the second test keeps a zero row height out of the
  // division.
  if (room < l.m.RowHeight || l.m.RowHeight <= 0) return 0;
  return room / l.m.RowHeight;
}

LayoutRect SubHeaderRowRect(const PanelLayout& l) {
  LayoutRect r;
  r.left = Px(l.m, 16);
  r.right = l.W - l.m.StripWidth - Px(l.m, 16);
  r.top = l.bodyTop + l.m.HeaderHeight + Px(l.m, 4);
  r.bottom = r.top + l.m.SubHeaderHeight - Px(l.m, 8);
  return r;
}

// One place serves three buttons; the hit tests below tell them apart by searchMode, browseMode
// and scopeSet, so at most one of them answers.
LayoutRect CornerButtonRect(const PanelLayout& l) {
  LayoutRect r = SubHeaderRowRect(l);
  r.left = r.right - Px(l.m, 20);
  return r;
}

LayoutRect SearchBoxRect(const PanelLayout& l) {
  LayoutRect r = SubHeaderRowRect(l);
  // Outside a search the box stands left of the corner button: in a 374 px window at 96 dpi it
  // spans 170 to 290 open and 270 to 290 collapsed. During a search it takes the row from the left
  // edge and gives up room only for the scope's toggle.
  if (l.searchMode == 0) {
    r.right = r.right - Px(l.m, 20) - Px(l.m, 4);
    r.left = r.right - (l.searchBoxOpen ? Px(l.m, 120) : Px(l.m, 20));
  } else if (l.scopeSet) {
    r.right = r.right - Px(l.m, 24);
  }
  return r;
}

LayoutRect SearchBoxIconRect(const PanelLayout& l) {
  LayoutRect r = SearchBoxRect(l);
  r.left += Px(l.m, 3);
  r.right = r.left + Px(l.m, 13);
  return r;
}

bool IsDoubleClick(const ClickRecord& last, uint32_t now, uint32_t doubleClickMs, int dpi, int x, int y) {
  if (last.tick == 0) return false;
  // Unsigned subtraction survives the tick counter's wrap: 0xFFFFFFF0 to 0x10 counts as 32 ms. A
  // tick of 0 means no earlier click.
  if (static_cast<uint32_t>(now - last.tick) >= doubleClickMs) return false;
  int slop = ScaleLength(5, dpi);
  return std::abs(x - last.x) <= slop && std::abs(y - last.y) <= slop;
}

bool IsPointInDrawerBody(const PanelLayout& l, int x, int y) {
  if (!TabOpen(l) || x >= StripLeft(l)) return false;
  return y >= l.bodyTop && static_cast<double>(y) < l.bodyTop + l.panelHeight;
}

bool IsPointInSubHeader(const PanelLayout& l, int x, int y) {
  if (!TabOpen(l) || l.m.SubHeaderHeight <= 0) return false;
  if (l.browseMode) {
    // The band ends where the body ends; it never reaches into the tab strip.
    int top = l.bodyTop + l.m.HeaderHeight + Px(l.m, 4);
    int bottom = l.bodyTop + l.m.HeaderHeight + l.m.SubHeaderHeight - Px(l.m, 2);
    return x >= Px(l.m, 16) && x < StripLeft(l) - Px(l.m, 16) && y >= top && y < bottom;
  }
  // Outside browse mode just the quick-view chip counts, not the whole row.
  return l.quickView && !l.quickViewRect.IsEmpty() && l.quickViewRect.Contains(x, y);
}

// Returns the tab's index, -2 for "+" and -1 for a miss; the gaps between tabs miss. l.m must hold
// the fitted tab height and gap, or the hits drift from the drawn tabs.
int TabIndexAtPoint(const PanelLayout& l, int x, int y) {
  int n = l.tabCount;
  if (x < StripLeft(l) || x >= l.W || n < 1) return -1;
  int top = TabStripTop(l.m, l.H, n);
  int step = l.m.TabHeight + l.m.TabGap;
  for (int i = 0; i < n; ++i) {
    int t = top + i * step;
    if (y >= t && y < t + l.m.TabHeight) return i;
  }
  int plus = top + n * step;
  if (y >= plus && y < plus + l.m.AddButtonHeight) return -2;
  return -1;
}

int BreadcrumbItemAtPoint(const PanelLayout& l, int x, int y) {
  if (l.searchMode != 0 || !l.browseMode || !l.breadcrumbs || l.breadcrumbs->empty()) return -1;
  if (y < l.bodyTop || y >= l.bodyTop + l.m.HeaderHeight) return -1;
  const std::vector<BreadcrumbHit>& hits = *l.breadcrumbs;
  for (size_t i = 0; i < hits.size(); ++i) {
    if (x >= hits[i].x && x < hits[i].x + hits[i].width) return static_cast<int>(i);
  }
  return -1;
}

// Returns the chip's code, or -100 when no chip is hit.
int FacetChipAtPoint(const PanelLayout& l, int x, int y) {
  if (!TabOpen(l) || !l.chips || l.chips->empty()) return -100;
  if (x < 0 || x >= StripLeft(l)) return -100;
  int top = ChipBandTop(l) + Px(l.m, 3);
  if (y < top || y >= top + Px(l.m, 22)) return -100;
  for (const FacetChip& chip : *l.chips) {
    if (x >= chip.x && x < chip.x + chip.width) return chip.code;
  }
  return -100;
}

bool IsPointInSearchBox(const PanelLayout& l, int x, int y) {
  return TabOpen(l) && DrawerShown(l) && SearchBoxRect(l).Contains(x, y);
}

bool IsPointOnOpenFolderButton(const PanelLayout& l, int x, int y) {
  return !l.browseMode && l.searchMode == 0 && TabOpen(l) && DrawerShown(l) && CornerButtonRect(l).Contains(x, y);
}

bool IsPointOnFullDiskSearchButton(const PanelLayout& l, int x, int y) {
  return l.searchMode == 0 && l.browseMode && TabOpen(l) && DrawerShown(l) && CornerButtonRect(l).Contains(x, y);
}

bool IsPointOnContentSearchToggle(const PanelLayout& l, int x, int y) {
  return l.searchMode != 0 && l.scopeSet && TabOpen(l) && DrawerShown(l) && CornerButtonRect(l).Contains(x, y);
}

int BrowseToolbarButtonAtPoint(const PanelLayout& l, int x, int y) {
  if (l.searchMode != 0 || !l.browseMode || !TabOpen(l) || !IsPointInSubHeader(l, x, y)) return 0;
  // The search box and the corner button lie inside the same band, so they are ruled out before
  // the rest of it falls through to 3.
  if ((DrawerShown(l) && SearchBoxRect(l).Contains(x, y)) || IsPointOnFullDiskSearchButton(l, x, y)) return 0;
  static const int kButtons[3] = {4, 2, 1};  // "::ThisPC", up, back
  for (int k = 0; k < 3; ++k) {
    // Buttons start at 16, 40 and 64 px at 96 dpi and are 22 wide; the 2 px between them count as
    // the band, 3.
    int left = Px(l.m, 16) + k * Px(l.m, 24);
    if (x >= left && x < left + Px(l.m, 22)) return kButtons[k];
  }
  return 3;
}

int RowAtPoint(const PanelLayout& l, int x, int y) {
  if (!TabOpen(l) || l.rowCount < 1 || x < 0 || x >= StripLeft(l)) return -1;
  int fit = VisibleRowCount(l, l.bodyTop, l.bodyHeight);
  int listTop = ListTopOffset(l, l.bodyTop);
  // Points above the list must leave before the division, which rounds toward zero and would turn
  // -5 into row 0. A fit of 0 also covers a zero row height.
  if (fit < 1 || y < listTop) return -1;
  int r = (y - listTop) / l.m.RowHeight;
  if (r >= fit) return -1;
  // From the row on screen to the row in the list: 68 px below listTop with 32 px rows is row 2,
  // and with scrollRow 5 it is row 7.
  int64_t row = static_cast<int64_t>(r) + l.scrollRow;
  if (row < 0 || row >= l.rowCount) return -1;
  return static_cast<int>(row);
}

// Returns 0 for the icon, 1 for the name, 2 for the rest of the row and -1 off the rows; `row`, if
// given, is set in each case, to -1 on a miss.
int RowPartAtPoint(const PanelLayout& l, int x, int y, int* row) {
  int r = RowAtPoint(l, x, y);
  if (row) *row = r;
  if (r < 0) return -1;
  // Rows slide in from 22 px to the left as the drawer opens. At reveal 0.5 the shift is -11, so
  // the icon spans 3 to 35 instead of 14 to 46.
  int slide = -static_cast<int>(Px(l.m, 22) * (1 - EasedReveal(l.drawerReveal)));
  int iconLeft = slide + Px(l.m, 8) + Px(l.m, 6), iconRight = slide + Px(l.m, 8) + Px(l.m, 38);
  if (x >= iconLeft && x < iconRight) return 0;
  if (l.nameSpans && static_cast<size_t>(r) < l.nameSpans->begin.size() &&
      static_cast<size_t>(r) < l.nameSpans->end.size()) {
    int b = l.nameSpans->begin[r], e = l.nameSpans->end[r];
    if (b < e && x >= b && x < e) return 1;
  }
  return 2;
}
