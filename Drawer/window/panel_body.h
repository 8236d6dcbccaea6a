// The open drawer's body: shell, header, sub-header row, chips, rows and empty states; ends with the peek.
#pragma once
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_layout.h"

// Drawn while drawer > 0.01 (eased) and a tab is open.
void PaintDrawerBody(DrawSurface& surface, const PanelLayout& l, double drawer);
