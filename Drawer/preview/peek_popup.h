// The hover peek, painted over the panel.
#pragma once
#include "Drawer/window/drawing_kit.h"

void PaintPeekPopup(DrawSurface& surface, int W, int H, double drawer);
