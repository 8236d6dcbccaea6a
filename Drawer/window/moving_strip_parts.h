// Parts of the sliding strip kept as drawn at one frame's slide and fade: a reveal slides through the
// same values every time, so from the second on its frames copy the parts instead of drawing them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Drawer/window/tab_strip_parts.h"

// A premultiplied layer and the frame position of its top-left pixel.
struct PlacedLayer {
  PixelLayer layer;
  int x = 0, y = 0;
};

// Draws through `draw` into a layer over the whole pixels round box b, `margin` wider on every side.
bool RenderAroundBox(const TabBox& b, int margin, void (*draw)(DrawSurface& layer, const void* context),
                     const void* context, PlacedLayer* out);

// Each part is drawn where the frame shows it and kept while what it is drawn from stays; null when
// GDI+ fails. A kept pointer stays good until the next call for the same kind of part.
// The soft shadow under a plain tab in box b.
const PlacedLayer* MovingTabShadow(const PanelLayout& l, const TabBox& b);
// A plain tab's face and its count badge (null with no badge), faded by `strip`.
const StraightLayer* MovingTabFace(const PanelLayout& l, const TabBox& b, uint32_t accent, double strip,
                                   uint32_t base, uint32_t dark);
const StraightLayer* MovingTabBadge(const PanelLayout& l, const TabBox& b, size_t count, uint32_t color, double strip);
// The "+" below the last tab, slid and faded.
const PlacedLayer* MovingAddButton(const PanelLayout& l, float slide, double strip);
// Frees the kept parts.
void ClearMovingStripParts();
