// Pieces of the peek painter: shapes, the header glyphs, archive entry icons and the preview card.
#pragma once
#include <windows.h>

#include <string>

#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_metrics.h"

// A 96-dpi length at the panel's DPI; an alpha times the fade factor.
inline int PeekPx(int v) { return MulDiv(v, PanelMetrics.Dpi, 96); }
inline float PeekPxF(int v) { return static_cast<float>(PeekPx(v)); }
inline int PeekFade(int alpha, double f) { return static_cast<int>(alpha * f); }

void FillRoundRectArgb(DrawSurface& s, const Gdiplus::RectF& r, float radius, uint32_t argb);
void DrawRoundRectArgb(DrawSurface& s, const Gdiplus::RectF& r, float radius, uint32_t argb, float width);
void FillRectArgb(DrawSurface& s, const Gdiplus::RectF& r, uint32_t argb);
// FillRoundRectArgb and then a 1-px DrawRoundRectArgb of the same box. The pair is kept as a layer
// while box, radius and colours stay: a tall anti-aliased fill through GDI+ costs milliseconds under
// Wine, a copy of the kept pixels a fraction of that.
void FillAndOutlineRoundRect(DrawSurface& s, const Gdiplus::RectF& r, float radius, uint32_t fill, uint32_t outline);
void FillEllipseArgb(DrawSurface& s, const Gdiplus::RectF& r, uint32_t argb);

// Header button glyph 0 (pin) or 1 (folder with an arrow).
void DrawHeaderGlyph(DrawSurface& s, int glyph, const RECT& rect, bool hovered, double f);

// A small shell icon for an archive entry, cached by extension for the process's life.
Gdiplus::GpBitmap* FileTypeIcon(bool folder, const std::wstring& name);
// A FileTypeIcon drawn at size × size from (x, y), to the pixel as GDI+ draws it; the scaled icon is
// kept per icon and size until ClearFileTypeIcons.
void DrawFileTypeIcon(DrawSurface& s, Gdiplus::GpBitmap* icon, int x, int y, int size);
void ClearFileTypeIcons();

// 48 + 8 + 3 × 18 + 20, scaled.
int NoPreviewCardHeight();

// Height of the card face (12 + card) for a popup `width` wide in a client `clientHeight` high;
// 0 while a media or document picture has not arrived.
int PeekCardFaceHeight(DrawSurface& s, float width, int clientHeight);
// The card inside the popup rectangle.
void PaintPeekCard(DrawSurface& s, float x0, float top, float width, float height, double f);
// PaintPeekCard through a kept layer: an image card is drawn once and copied while its place, fade,
// picture (by serial), caption and name stay. Media and document cards are drawn afresh.
void PaintKeptPeekCard(DrawSurface& s, float x0, float top, float width, float height, double f);
// Drops the kept card's pixels (shutdown and tests).
void ForgetKeptPeekCard();
