// Text lines drawn once into bitmaps and then only copied, and measured widths kept: most of a
// frame's text is the same as in the last one.
#pragma once
#include <cstddef>
#include <string>

#include "Drawer/window/drawing_kit.h"

// As DrawTextLine; the line is rendered at full alpha once per text, font, colour, box and format,
// and drawn from the bitmap with `alpha` applied.
void DrawTextCached(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font, uint32_t colorref,
                    int alpha, const Gdiplus::RectF& layout, Gdiplus::StringAlignment alignment,
                    Gdiplus::StringTrimming trimming);

// DrawTextLine to the pixel: the line is kept as the straight colours GDI+ blends in, per text, font,
// colour and alpha, box, its place within a pixel and format, and blended as GDI+ blends them. Drawn
// as DrawTextLine draws it when the surface has no pixels of its own.
void DrawTextExact(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font, uint32_t colorref,
                   int alpha, const Gdiplus::RectF& layout, Gdiplus::StringAlignment alignment,
                   Gdiplus::StringTrimming trimming);

// MeasureTextLine(...).Width, kept per text and font.
float MeasureTextWidth(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font);
// The same outside a paint, on a surface of its own (freed by ClearTextCache).
float MeasureTextWidth(const std::wstring& text, Gdiplus::GpFont* font);

// Rendered lines are kept up to this many bytes, the least recently drawn going first; measured
// widths up to the second figure, all dropped at once when it is reached.
const size_t kTextLayerByteLimit = 6u << 20;
const size_t kTextWidthByteLimit = 1u << 20;

struct TextCacheSize {
  size_t lines = 0, lineBytes = 0, widths = 0, widthBytes = 0;
  size_t rendered = 0;  // lines rendered into a bitmap since the start
};
TextCacheSize GetTextCacheSize();

// Frees every kept bitmap (before GDI+ shuts down, and when the fonts change).
void ClearTextCache();
