// Text lines drawn once into bitmaps and then only copied, and measured widths kept: most of a
// frame's text is the same as in the last one.
#pragma once
#include <string>

#include "Drawer/window/drawing_kit.h"

// As DrawTextLine; the line is rendered at full alpha once per text, font, colour, box and format,
// and drawn from the bitmap with `alpha` applied.
void DrawTextCached(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font, uint32_t colorref,
                    int alpha, const Gdiplus::RectF& layout, Gdiplus::StringAlignment alignment,
                    Gdiplus::StringTrimming trimming);

// MeasureTextLine(...).Width, kept per text and font.
float MeasureTextWidth(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font);

// Frees every kept bitmap (before GDI+ shuts down, and when the fonts change).
void ClearTextCache();
