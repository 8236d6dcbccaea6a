// The layout formulas over the drawer's current state, as the other parts of the program ask them.
#pragma once
#include <cstdint>

#include <functional>
#include <string>

#include "Drawer/window/panel_body_model.h"
#include "Drawer/window/panel_layout.h"

// How the chip band's texts read and how wide they draw; the window sets them with its fonts. Unset:
// the Chinese texts (no category names), 7 px a character at 96 dpi.
struct ChipBandTextSet {
  TextMeasure width;
  std::function<std::wstring(FacetKind, int32_t)> label;
  std::wstring all, other;
};
extern ChipBandTextSet ChipBandTexts;

// A snapshot of the state the formulas read for a W × H window.
PanelLayout GatherPanelLayout(int W, int H);

// PanelMetrics with the tab height that fits the drawer's tabs in a window of height H.
PanelMetricsRecord StripMetrics(int H);
int TabTop(int i);
// The top of tab i's body at rest: its tab's, moved up where the body would pass the strip's bottom margin.
int BodyTop(int H, int i);
int DesiredPanelHeight(int i);  // 0 when i is not a valid tab
// The chips of l's open tab, at rest (x from 16 px), beside the search box when they fit there; valid
// until the next call.
const ChipBand& CurrentChipBand(const PanelLayout& l);
int PanelMaxHeight(int H, int i);
int PanelHeightFor(int H, int i);
uint32_t CurrentDrawerAccent();  // 0xD47800 when no valid tab is open
// While the strip or the drawer shows or moves the window keeps its size.
bool PlacementKeepsSize();
