// The panel window's metrics, placement, hit tests over the current state, and its painter.
#pragma once
#include <windows.h>

#include "Drawer/window/panel_layout_state.h"

// Reads the window's DPI (96 without a window or when it reports 0), recomputes PanelMetrics and UiFonts.
void UpdateDpiMetrics();
// The same for a given DPI.
void ApplyDpiMetrics(int dpi);
// UpdateDpiMetrics without the fonts, for a frame that draws no text; RecreateUiFonts(WindowDpi) adds them.
void UpdatePanelMetrics();

// Moves or resizes the window to the right edge of the work area; true when it moved or resized.
bool PlacePanelWindow();
// PlacePanelWindow when the panel window exists.
void RepositionPanel();

// Draws the whole window and presents it with UpdateLayeredWindow.
void RenderPanel();

// The layout of the current state for the window as it is now.
PanelLayout CurrentPanelLayout();

bool IsCursorOverPanel();
bool IsDoubleClick(int x, int y);
bool IsPointInDrawerBody(int x, int y);
bool IsPointInSubHeader(int x, int y);
int TabIndexAtPoint(int x, int y);
int BreadcrumbItemAtPoint(int x, int y);
int FacetChipAtPoint(int x, int y);
bool IsPointInSearchBox(int x, int y);
bool IsPointOnOpenFolderButton(int x, int y);
bool IsPointOnFullDiskSearchButton(int x, int y);
bool IsPointOnContentSearchToggle(int x, int y);
int BrowseToolbarButtonAtPoint(int x, int y);
int RowAtPoint(int x, int y);
int RowPartAtPoint(int x, int y, int* row);
