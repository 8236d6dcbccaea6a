/*
 * Keeps the panel window's scale and place, and answers hit tests against the state of the moment.
 * Metrics come first, because placement is computed from PanelMetrics; placement then stores the
 * height that layouts are built with. The point tests gather a fresh layout on each call and hand
 * it to the overload of the same name that takes one, so no layout is kept here that could go
 * stale.
 */
#include "Drawer/window/panel_window.h"

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/window/ui_fonts.h"

namespace {

void ApplyMetricsOnly(int dpi) {
  if (dpi < 1) dpi = 96;
  PanelMetrics = ComputePanelMetrics(dpi);
  WindowDpi = dpi;
}

int PanelWindowDpi() {
  UINT dpi = MainWindow ? GetDpiForWindow(MainWindow) : 0;
  return dpi ? static_cast<int>(dpi) : 96;
}

}  // namespace

void ApplyDpiMetrics(int dpi) {
  ApplyMetricsOnly(dpi);
  // Reads WindowDpi rather than the argument, as ApplyMetricsOnly has already replaced a value
  // below 1 with 96; the fonts then match the metrics.
  RecreateUiFonts(WindowDpi);
}

void UpdateDpiMetrics() { ApplyDpiMetrics(PanelWindowDpi()); }

void UpdatePanelMetrics() { ApplyMetricsOnly(PanelWindowDpi()); }

bool PlacePanelWindow() {
  if (!MainWindow) return false;
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT current = {};
  GetWindowRect(MainWindow, &current);
  LayoutRect area;
  area.left = work.left;
  area.top = work.top;
  area.right = work.right;
  area.bottom = work.bottom;
  // The current size goes in as well, for the case where PlacementKeepsSize asks to hold it.
  PlacementRect p = ComputePanelPlacement(PanelMetrics, area, PlacementKeepsSize(), current.right - current.left,
                                          current.bottom - current.top);
  // Stored before the early return, so CurrentPanelLayout has the height even when nothing moves.
  PanelPlacement.H = p.height;
  // Compares with the placement recorded last, so repeated calls with an unchanged result cost no
  // SetWindowPos and do not raise PlacementCount.
  if (p.x == PanelPlacement.x && p.y == PanelPlacement.y && p.width == PanelPlacement.width &&
      p.height == PanelPlacement.height) {
    return false;
  }
  PanelPlacement.x = p.x;
  PanelPlacement.y = p.y;
  PanelPlacement.width = p.width;
  PanelPlacement.height = p.height;
  // Moving also shows the window and puts it topmost, but leaves the focus where it was.
  SetWindowPos(MainWindow, HWND_TOPMOST, p.x, p.y, p.width, p.height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ++PanelPlacement.PlacementCount;
  return true;
}

void RepositionPanel() {
  if (MainWindow) PlacePanelWindow();
}

PanelLayout CurrentPanelLayout() {
  RECT r = {};
  if (MainWindow) GetWindowRect(MainWindow, &r);
  // The width is the window's real one and the height the last one placed; without a window the
  // width is 0.
  return GatherPanelLayout(r.right - r.left, PanelPlacement.H);
}

bool IsCursorOverPanel() {
  if (!MainWindow) return false;
  POINT pt;
  RECT r;
  // Both calls give screen coordinates, so they compare directly; if either fails, the cursor
  // counts as outside.
  if (!GetCursorPos(&pt) || !GetWindowRect(MainWindow, &r)) return false;
  return PtInRect(&r, pt) != FALSE;
}

bool IsDoubleClick(int x, int y) {
  return IsDoubleClick(PointerState.LastOpenClick, GetTickCount(), GetDoubleClickTime(), PanelMetrics.Dpi, x, y);
}

bool IsPointInDrawerBody(int x, int y) { return IsPointInDrawerBody(CurrentPanelLayout(), x, y); }
bool IsPointInSubHeader(int x, int y) { return IsPointInSubHeader(CurrentPanelLayout(), x, y); }
int TabIndexAtPoint(int x, int y) { return TabIndexAtPoint(CurrentPanelLayout(), x, y); }
int BreadcrumbItemAtPoint(int x, int y) { return BreadcrumbItemAtPoint(CurrentPanelLayout(), x, y); }
int FacetChipAtPoint(int x, int y) { return FacetChipAtPoint(CurrentPanelLayout(), x, y); }
bool IsPointInSearchBox(int x, int y) { return IsPointInSearchBox(CurrentPanelLayout(), x, y); }
bool IsPointOnOpenFolderButton(int x, int y) { return IsPointOnOpenFolderButton(CurrentPanelLayout(), x, y); }
bool IsPointOnFullDiskSearchButton(int x, int y) { return IsPointOnFullDiskSearchButton(CurrentPanelLayout(), x, y); }
bool IsPointOnContentSearchToggle(int x, int y) { return IsPointOnContentSearchToggle(CurrentPanelLayout(), x, y); }
int BrowseToolbarButtonAtPoint(int x, int y) { return BrowseToolbarButtonAtPoint(CurrentPanelLayout(), x, y); }
int RowAtPoint(int x, int y) { return RowAtPoint(CurrentPanelLayout(), x, y); }
int RowPartAtPoint(int x, int y, int* row) { return RowPartAtPoint(CurrentPanelLayout(), x, y, row); }
