// Pieces the body and peek painters share: facet labels, the progress strip under the search box,
// the search header's hint, the browse breadcrumb and the caret layout of the text fields.
#pragma once
#include <string>
#include <vector>

#include "Drawer/core/visible_items.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/search_hint.h"

// The label of a chip in the user's language; looked up once per kind and key.
const std::wstring& FacetLabel(FacetKind kind, int32_t key);

void DrawProgressStrip(DrawSurface& surface, const Gdiplus::RectF& box, double drawer);

// The back pill, the separator and the location name in the title rectangle.
void PaintBrowseBreadcrumb(DrawSurface& surface, const Gdiplus::RectF& title, int alpha, uint32_t accent);

// table[k] = left x of character k, table[length] = right x of the last character.
void MeasureCaretPositions(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font,
                           std::vector<float>& table);

// Places the query's caret and first visible character in the text rectangle; returns the caret x.
// `shownEnd`: the end of the part of the query that fits from the first visible character on.
float LayoutSearchCaret(DrawSurface& surface, const Gdiplus::RectF& text, float* caretX, int32_t* shownEnd);
// The width a line drawn into a box `width` wide has for its characters, from the x MeasureCaretPositions
// gives the first character.
float FieldTextRoom(float width, float firstX);
