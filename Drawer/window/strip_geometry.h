// Numbers of the tab strip painter that need no drawing: badge texts, the edge handle, the input
// catchers and the outline of a tab.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Drawer/window/panel_layout.h"

// The count badge of a tab: 1 … 999, 1.4k, 2k, 100k, 1.0M, 10M.
std::wstring FormatCountBadge(uint32_t n);

// `text` trimmed to `room` as the ellipsis-at-a-word rule trims it: whole when it fits; else the
// most whole words (blanks before the cut dropped) and "…" that fit; else the most characters and "…";
// "…" alone when nothing more fits. `measure` gives a text's drawn width; it is asked O(log n) times.
std::wstring TrimWithEllipsis(const std::wstring& text, float room, const std::function<float(const std::wstring&)>& measure);

// For each name, the fewest leading code units a cut of it keeps so that it reads unlike every other
// name: one past the longest prefix it shares with another (never half a surrogate pair), at most its
// whole length. Equal names are not told apart.
std::vector<size_t> DistinctPrefixLengths(const std::vector<std::wstring>& names);

// A tab's name as shown and its box, and whether its count badge shows, for a tab h px high. With a
// count the name takes the room above the badge; where the name fits there neither whole nor cut to
// at least `least` code units, the badge gives way and the name takes the box of a tab without a count
// (the tab's height less 5 px at either end, centred 5 px above the tab's centre). In each box the
// label font goes first, whole name or cut; the smaller font only where the label font cannot show
// even the shortest cut. A cut name always ends in "…". Where nothing fits, the shortest cut is drawn
// in the smaller font, its box as long as it is.
struct TabLabels {
  std::wstring name;
  float centre = 0;  // y of the name's centre below the tab's top
  float room = 0;    // length of the name's box
  bool badge = false;
  bool small = false;  // drawn in the smaller font
  bool cut = false;    // the name is not shown whole
};
using TextMeasure = std::function<float(const std::wstring&)>;
TabLabels LayOutTabLabels(const PanelMetricsRecord& m, float h, const std::wstring& name, size_t least, bool counted,
                          const TextMeasure& measure, const TextMeasure& measureSmall);

// Centre y of the edge handle: the strip's centre kept 64 px from the window's top and bottom;
// a window too low for that gets its middle.
int EdgeHandleCentre(const PanelMetricsRecord& m, int H, int n);

// The invisible alpha-1 areas that take the pointer: the strip while strip > 0.01, else the edge
// column from the handle's left to the window's right over the strip and the handle; the body while
// drawer > 0.01 and a tab is open (top and height from the animation or the tab).
std::vector<LayoutRect> InputCatcherRects(const PanelLayout& l, double strip, double drawer, double panelTop,
                                          double panelHeight);

struct ShapePoint {
  float x = 0, y = 0;
};
// One line (p[0] to p[1]) or one cubic Bézier (p[0] to p[3]).
struct ShapeSegment {
  bool curve = false;
  ShapePoint p[4];
};

// The tab outline: convex corners of radius rl on the left, the right side flaring by rr into the
// edge (from y − rr to y + h + rr). One closed figure, in drawing order.
std::vector<ShapeSegment> TabShapeSegments(float x, float y, float w, float h, float rl, float rr);
