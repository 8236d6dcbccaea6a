// Where the tooltip goes: its width rule and its place beside the pointer inside the work area.
#pragma once
#include "Drawer/window/hit_records.h"

// min(420 px, work width - 8 px - 2 x 8 px), at least 80 px; lengths at `dpi`.
int TooltipUsableWidth(int workWidth, int dpi);

// Top-left of a width x height tooltip for the pointer at (px, py).
void PlaceTooltip(const LayoutRect& work, int px, int py, int width, int height, int dpi, int* x, int* y);
// As PlaceTooltip, kept off `avoid` (the open peek, in the same coordinates): where the tooltip would
// cover it, above it, else below it, else left of it, wherever the work area holds the tooltip; as
// PlaceTooltip places it when `avoid` is empty. False (the place as PlaceTooltip gives it) when no
// place inside the work area keeps off `avoid`.
bool PlaceTooltipBeside(const LayoutRect& work, const LayoutRect& avoid, int px, int py, int width, int height,
                        int dpi, int* x, int* y);
