// The open drawer's body: shell, header, sub-header row, chips, rows and empty states; ends with the peek.
#pragma once
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_body_model.h"
#include "Drawer/window/panel_layout.h"

// Drawn while drawer > 0.01 (eased) and a tab is open.
void PaintDrawerBody(DrawSurface& surface, const PanelLayout& l, double drawer);

// The parts of the body, in drawing order (inside the body's clip).
struct BodyFrame {
  float s = 0;  // the slide, (1 − drawer) × 22 px
  float top = 0, h = 0;
  float right = 0;  // W − StripWidth
  uint32_t accent = 0;
  double drawer = 0;
  bool strong = false;
};
// The shell is kept in a bitmap while it stays the same; DrawBodyShell draws it directly.
void PaintBodyShell(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
void DrawBodyShell(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
// Frees the kept shell (before GDI+ shuts down).
void ClearBodyShellCache();
// While the body slides and fades its shell is composed from kept parts (true), within a few levels of
// drawing it through GDI+ (false); at rest it is always drawn as GDI+ draws it.
extern bool ComposeShellInMotion;
// The header and the sub-header row; at rest they, the chips and each row are copied back from their
// last drawing while what they show and the pixels under them are the same.
void PaintHeaderRows(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
void PaintBodyHeader(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
// The header's count pill, as PaintBodyHeader draws it.
CountPill HeaderCountPill(DrawSurface& surface, const PanelLayout& l);
void PaintSubHeader(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
void PaintChipBand(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
void PaintListRows(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
// What the list says when it has no rows (browseMode: a folder is browsed).
std::wstring ListEmptyText(bool browseMode);
// Frees the kept header, chips and rows (before GDI+ shuts down, and when the fonts change).
void ClearBodyBandCache();
// False: they are drawn every time (tests compare the two).
extern bool KeepBodyBands;
void ClearKeptHeader();
void ClearKeptChips();
// The chip band's texts and widths as the layout asks them (ChipBandTexts), in the panel's fonts.
void SetChipBandTexts();
void ClearKeptRows();

// Shared drawing helpers of the body painters.
void FillRoundRect(DrawSurface& surface, const Gdiplus::RectF& r, float radius, uint32_t argb);
void StrokeRoundRect(DrawSurface& surface, const Gdiplus::RectF& r, float radius, uint32_t argb, float width);
inline int Fade(int a, double drawer) { return static_cast<int>(a * drawer); }
