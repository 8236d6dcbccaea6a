// The panel painter: an off-screen premultiplied 32-bit frame drawn with GDI+ and presented with
// UpdateLayeredWindow.
#pragma once
#include <windows.h>

#include <cstdint>

#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_layout.h"

// One frame: a top-down DIB section in a memory DC, and a GDI+ Graphics over its pixels.
struct PanelFrame {
  int width = 0, height = 0;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  uint32_t* bits = nullptr;  // premultiplied BGRA, width × height
  Gdiplus::GpBitmap* image = nullptr;
  DrawSurface surface;
};

// False (and nothing left to free) when the surface cannot be made.
bool CreatePanelFrame(int width, int height, PanelFrame* frame);
// Clears the pixels and starts a new Graphics over them.
bool BeginPanelFrame(PanelFrame* frame);
// Ends drawing: deletes the Graphics and the GDI+ bitmap; the pixels stay.
void FinishPanelFrame(PanelFrame* frame);
void ReleasePanelFrame(PanelFrame* frame);

// Paints the panel into `frame`, kept while the size stays and made anew otherwise; false without a
// surface.
bool PaintKeptPanelFrame(PanelFrame* frame, int W, int H);

// From the closed strip: paints each step of a reveal into a scratch frame and forgets it, so the
// first reveal copies the parts its steps keep instead of drawing them. Nothing is presented and the
// animation state is left as it was.
void WarmStripReveal();

// Hands the frame to the layered window, passing only the band that differs from the frame it
// presented last (nothing when none does); the whole frame after a change of size or window.
void PresentPanelFrame(HWND window, const PanelFrame& frame);
// The changed rectangle of `now` against `last` (both w × h); false when they are equal.
bool ChangedPixels(const uint32_t* now, const uint32_t* last, int w, int h, RECT* changed);

// Draws the whole panel for a W × H window: input catchers, edge handle, tab strip, body.
void PaintPanel(DrawSurface& surface, int W, int H);

// Benchmarks time a frame by stage: called as each stage ends (null: not called).
enum PaintStage { kStageBase, kStageStrip, kStageShell, kStageHeader, kStageChips, kStageRows, kStagePeek, kStagePresent, kStageCount };
extern void (*PaintStageDone)(int stage);
inline void MarkPaintStage(int stage) {
  if (PaintStageDone) PaintStageDone(stage);
}

// Tab strip, drawn while strip > 0.01 (eased values).
void PaintTabStrip(DrawSurface& surface, const PanelLayout& l, double strip, double drawer);
// Frees the tabs kept at rest.
void ClearTabStripCache();
