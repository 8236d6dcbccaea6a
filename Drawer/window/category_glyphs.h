// Glyphs drawn as shapes where the panel's faces lack the character.
#pragma once
#include "Drawer/window/drawing_kit.h"

// The lightning bolt of the This PC button, centred in rect.
void DrawBoltGlyph(DrawSurface& surface, const Gdiplus::RectF& rect, uint32_t colorref, int alpha);
