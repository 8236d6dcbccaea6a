// The strip's drawing steps, shared by the painter and the kept strip layers.
#pragma once
#include "Drawer/window/panel_layout.h"
#include "Drawer/window/drawing_kit.h"

// Tab i, moved right by `slide` and faded by `strip` (eased values); `base` and `dark` are the
// ends of its gradient before the accent.
void PaintTab(DrawSurface& surface, const PanelLayout& l, int i, float slide, double strip, double drawer,
              uint32_t base, uint32_t dark);
// The "+" below the last tab.
void PaintAddButton(DrawSurface& surface, const PanelLayout& l, float slide, double strip);
// Every tab, the drop marker while a tab is dragged, and the "+".
void DrawStrip(DrawSurface& surface, const PanelLayout& l, double strip, double drawer);
