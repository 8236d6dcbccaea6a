#include "Drawer/preview/peek_popup.h"

// Stand-in until the peek lands: no peek is ever open.
void PaintPeekPopup(DrawSurface&, int, int, double) {}
