// The layout formulas over the drawer's current state, as the other parts of the program ask them.
#pragma once
#include <cstdint>

#include "Drawer/window/panel_layout.h"

// A snapshot of the state the formulas read for a W × H window.
PanelLayout GatherPanelLayout(int W, int H);

// PanelMetrics with the tab height that fits the drawer's tabs in a window of height H.
PanelMetricsRecord StripMetrics(int H);
int TabTop(int i);
// The top of tab i's body at rest: its tab's, moved up where the body would pass the strip's bottom margin.
int BodyTop(int H, int i);
int DesiredPanelHeight(int i);  // 0 when i is not a valid tab
int PanelMaxHeight(int H, int i);
int PanelHeightFor(int H, int i);
uint32_t CurrentDrawerAccent();  // 0xD47800 when no valid tab is open
// While the strip or the drawer shows or moves the window keeps its size.
bool PlacementKeepsSize();
