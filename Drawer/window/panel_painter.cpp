/*
 * Draws the panel into a 32-bit memory bitmap and hands it to the layered window. RenderPanel is
 * the entry: it places the window, refreshes the lists, paints into a kept frame and presents the
 * part that changed. A frame is begun, painted and finished for each picture; its GDI+ objects
 * live between begin and finish, while the DC and bitmap stay until the size changes or the frame
 * is released. Pixels are premultiplied ARGB throughout.
 */
#include "Drawer/window/panel_painter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_tick.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/pointer_leave.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/tooltip.h"
#include "common/dib.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Alpha 1 is next to invisible but still takes the mouse, while a layered window lets clicks
// through where alpha is 0. The second constant is the same colour premultiplied.
const uint32_t kCatcherArgb = 0x01FFFFFF;
const uint32_t kCatcherPremultiplied = 0x01010101;

PanelFrame keptFrame;

void PaintInputCatchers(DrawSurface& surface, const PanelLayout& l, double strip, double drawer) {
  std::vector<LayoutRect> rects =
      InputCatcherRects(l, strip, drawer, PanelAnimation.PanelTop, PanelAnimation.PanelHeight);
  if (rects.empty()) return;
  if (surface.bits) {
    for (const LayoutRect& r : rects) FillPixels(surface, r.left, r.top, r.right, r.bottom, kCatcherPremultiplied);
    return;
  }
  GpSolidFill* brush = nullptr;
  GpStatus status = GdipCreateSolidFill(kCatcherArgb, &brush);
  // Whole pixels: an anti-aliased edge of alpha 1 would round away.
  GdipSetSmoothingMode(surface.graphics, SmoothingModeNone);
  for (const LayoutRect& r : rects) {
    if (status == Ok) status = GdipFillRectangleI(surface.graphics, brush, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  // Restores the mode BeginPanelFrame set, which the painters after this one draw with.
  GdipSetSmoothingMode(surface.graphics, SmoothingModeAntiAlias);
  RecordStatus(surface, status);
  if (brush) GdipDeleteBrush(brush);
}

// Fades out as the strip comes in, and is skipped once nearly gone: at strip 0.99 the fade is 2 of
// 255.
void PaintEdgeHandle(DrawSurface& surface, const PanelLayout& l, double strip) {
  double fade = 1 - strip;
  if (static_cast<int>(fade * 255) < 3) return;
  const PanelMetricsRecord& m = l.m;
  int centre = EdgeHandleCentre(m, l.H, l.tabCount);
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) == Ok) {
    RectF bar(static_cast<REAL>(l.W - Px(m, 15)), static_cast<REAL>(centre - Px(m, 52)), static_cast<REAL>(Px(m, 9)),
              static_cast<REAL>(Px(m, 104)));
    RecordStatus(surface, AddArcRoundRect(path, bar, static_cast<float>(Px(m, 4))));
    FillPathArgb(surface, path, ToArgb(0, static_cast<int>(58 * fade)));
    GdipDeletePath(path);
  }
  GpSolidFill* dot = nullptr;
  GpStatus status = GdipCreateSolidFill(ToArgb(BlendColor(WallpaperAccent, 0xFFFFFF, 30), static_cast<int>(235 * fade)), &dot);
  if (status == Ok) {
    REAL d = static_cast<REAL>(Px(m, 6));
    status = GdipFillEllipse(surface.graphics, dot, l.W - Px(m, 10) - d / 2, centre - d / 2, d, d);
  }
  RecordStatus(surface, status);
  if (dot) GdipDeleteBrush(dot);
}

}  // namespace

void (*PaintStageDone)(int stage) = nullptr;

// Readies the frame for painting, whether new or reused. On failure it has already finished the
// frame, so no GDI+ object is left, but the DC and bitmap remain the caller's to release.
bool BeginPanelFrame(PanelFrame* frame) {
  if (!frame->bits) return false;
  // A reused bitmap still holds the last picture, and blending over it would build up the
  // translucent parts.
  std::memset(frame->bits, 0, static_cast<size_t>(frame->width) * frame->height * 4);
  // GDI+ draws straight into the DIB's pixels as premultiplied ARGB, the form UpdateLayeredWindow takes.
  DrawSurface& s = frame->surface;
  s = DrawSurface();
  s.bits = frame->bits;
  s.width = frame->width;
  s.height = frame->height;
  ResetPixelClip(s);
  // The image wraps the DIB's memory without copying it, so the bitmap must outlive the image.
  RecordStatus(s, GdipCreateBitmapFromScan0(frame->width, frame->height, frame->width * 4, PixelFormat32bppPARGB,
                                            reinterpret_cast<BYTE*>(frame->bits), &frame->image));
  if (frame->image) RecordStatus(s, GdipGetImageGraphicsContext(frame->image, &s.graphics));
  if (!s.graphics) {
    FinishPanelFrame(frame);
    return false;
  }
  RecordStatus(s, GdipSetSmoothingMode(s.graphics, SmoothingModeAntiAlias));
  RecordStatus(s, GdipSetTextRenderingHint(s.graphics, TextRenderingHintAntiAliasGridFit));
  RecordStatus(s, GdipSetInterpolationMode(s.graphics, InterpolationModeHighQualityBicubic));
  return true;
}

// Overwrites *frame without freeing it, so a frame that still owns handles has to go through
// ReleasePanelFrame first. On success the frame is already begun.
bool CreatePanelFrame(int width, int height, PanelFrame* frame) {
  *frame = PanelFrame();
  if (width < 1 || height < 1) return false;
  WarmPixelTables();  // the first frame with a catcher or a kept layer would build them
  frame->width = width;
  frame->height = height;
  HDC screen = GetDC(nullptr);
  frame->dc = screen ? CreateCompatibleDC(screen) : nullptr;
  void* bits = nullptr;
  if (frame->dc) frame->bitmap = CreateTopDownDib(screen, width, height, &bits);
  if (screen) ReleaseDC(nullptr, screen);
  if (!frame->bitmap || !bits) {
    ReleasePanelFrame(frame);
    return false;
  }
  frame->bits = static_cast<uint32_t*>(bits);
  // The DC's own bitmap is kept because ours can't be deleted while selected.
  frame->oldBitmap = SelectObject(frame->dc, frame->bitmap);
  if (!BeginPanelFrame(frame)) {
    ReleasePanelFrame(frame);
    return false;
  }
  return true;
}

// Ends the drawing so that the pixels can be read: the flush waits for pending GDI+ work, then the
// graphics goes before the image it draws on. The pointers are nulled, so a second call does
// nothing.
void FinishPanelFrame(PanelFrame* frame) {
  if (frame->surface.graphics) {
    GdipFlush(frame->surface.graphics, FlushIntentionSync);
    GdipDeleteGraphics(frame->surface.graphics);
    frame->surface.graphics = nullptr;
  }
  if (frame->image) {
    GdipDisposeImage(frame->image);
    frame->image = nullptr;
  }
}

// Handles are checked one by one, so a half-built frame can be released too. The old bitmap is
// selected back before ours is deleted.
void ReleasePanelFrame(PanelFrame* frame) {
  FinishPanelFrame(frame);
  if (frame->oldBitmap) SelectObject(frame->dc, frame->oldBitmap);
  if (frame->bitmap) DeleteObject(frame->bitmap);
  if (frame->dc) DeleteDC(frame->dc);
  *frame = PanelFrame();
}

// Paints from back to front: catchers, edge handle, strip, then the drawer's body. One snapshot
// serves the whole pass, except that the reveals and the catchers' extent come straight from
// PanelAnimation.
void PaintPanel(DrawSurface& surface, int W, int H) {
  if (!surface.graphics) return;
  PanelLayout l = GatherPanelLayout(W, H);
  double strip = EasedReveal(PanelAnimation.StripReveal);
  double drawer = EasedReveal(PanelAnimation.DrawerReveal);
  PaintInputCatchers(surface, l, strip, drawer);
  PaintEdgeHandle(surface, l, strip);
  MarkPaintStage(kStageBase);
  if (strip > 0.01) PaintTabStrip(surface, l, strip, drawer);
  MarkPaintStage(kStageStrip);
  if (drawer > 0.01 && l.currentTab >= 0) PaintDrawerBody(surface, l, drawer);
}

// Reuses the bitmap when the size matches and otherwise builds a new frame, which CreatePanelFrame
// returns already begun. On false the frame is empty.
bool PaintKeptPanelFrame(PanelFrame* frame, int W, int H) {
  bool ready = frame->bitmap && frame->width == W && frame->height == H && BeginPanelFrame(frame);
  if (!ready) {
    ReleasePanelFrame(frame);
    if (!CreatePanelFrame(W, H, frame)) return false;
  }
  PaintPanel(frame->surface, W, H);
  FinishPanelFrame(frame);
  return true;
}

void RenderPanel() {
  if (!MainWindow || MenuOpen) return;
  // Placement comes first because the size is read back from the window below, and the lists are
  // rebuilt before the layout takes its row counts from them.
  PlacePanelWindow();
  RebuildVisibleItems();
  UpdateHoverIntentTimer();
  UpdateLeaveWatch();
  RECT r = {};
  GetWindowRect(MainWindow, &r);
  int W = r.right - r.left, H = r.bottom - r.top;
  if (W < 1 || H < 1) return;
  // Without a surface the last frame stays up: an empty frame would hide the panel and its catchers.
  if (!PaintKeptPanelFrame(&keptFrame, W, H)) return;
  PresentPanelFrame(MainWindow, keptFrame);
  MarkPaintStage(kStagePresent);
}

// Runs the strip's opening off screen, step by step, without presenting it. It starts only from a
// fully closed strip at rest with no current tab.
void WarmStripReveal() {
  if (!MainWindow || PanelAnimation.StripReveal != 0 || PanelAnimation.StripTarget != 0 || CurrentTab >= 0) return;
  RECT r = {};
  GetWindowRect(MainWindow, &r);
  int W = r.right - r.left, H = r.bottom - r.top;
  // PaintPanel reads the global record, so the steps have to run on it; the saved copy puts the
  // real state back.
  const PanelAnimationRecord saved = PanelAnimation;
  PanelAnimation.StripTarget = 1;
  PanelFrame scratch;
  // The strip's values step by step as the timer takes them (the drawer stays closed).
  while (AnimateStep(PanelAnimation, TickInputs()) == kTickMoving && PaintKeptPanelFrame(&scratch, W, H)) {
  }
  ReleasePanelFrame(&scratch);
  PanelAnimation = saved;
}

// Finds the smallest rectangle around the differences, right and bottom exclusive: changes at (3,
// 2) and (7, 5) give 3, 2, 8, 6. Equal frames return false and leave *changed alone.
bool ChangedPixels(const uint32_t* now, const uint32_t* last, int w, int h, RECT* changed) {
  int top = -1, bottom = -1, left = w, right = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* a = now + static_cast<size_t>(y) * w;
    const uint32_t* b = last + static_cast<size_t>(y) * w;
    if (std::memcmp(a, b, static_cast<size_t>(w) * 4) == 0) continue;
    if (top < 0) top = y;
    bottom = y + 1;
    // The scans from both ends need no bounds, since the row is known to differ somewhere.
    int l = 0, r = w;
    while (a[l] == b[l]) ++l;
    while (a[r - 1] == b[r - 1]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  if (top < 0) return false;
  *changed = {left, top, right, bottom};
  return true;
}

// Keeps a copy of the pixels last shown and sends the rectangle that differs; an unchanged frame
// makes no system call. The frame must be finished first, so that its bits are complete.
void PresentPanelFrame(HWND window, const PanelFrame& frame) {
  static std::vector<uint32_t> presented;
  static HWND presentedWindow = nullptr;
  static int presentedW = 0, presentedH = 0;
  const size_t count = static_cast<size_t>(frame.width) * frame.height;
  RECT dirty = {0, 0, frame.width, frame.height};
  // With another window or size the copy can't be compared row by row, so the whole frame goes
  // out.
  bool whole = window != presentedWindow || frame.width != presentedW || frame.height != presentedH ||
               presented.size() != count;
  if (!whole && !ChangedPixels(frame.bits, presented.data(), frame.width, frame.height, &dirty)) return;
  // No destination DC: the window keeps its place, and the default palette is all a 32-bit frame needs.
  SIZE size = {frame.width, frame.height};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO info = {};
  info.cbSize = sizeof(info);
  info.psize = &size;
  info.hdcSrc = frame.dc;
  info.pptSrc = &source;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  // A null rectangle updates the whole window.
  info.prcDirty = whole ? nullptr : &dirty;
  PaintWork.presentedPixels += static_cast<int64_t>(dirty.right - dirty.left) * (dirty.bottom - dirty.top);
  // The copy follows a successful update alone, so it keeps matching what the window shows.
  if (UpdateLayeredWindowIndirect(window, &info)) {
    if (whole) {
      presented.assign(frame.bits, frame.bits + count);
    } else {
      // Outside the dirty rectangle the kept copy already holds the frame's pixels.
      const size_t from = static_cast<size_t>(dirty.left), n = static_cast<size_t>(dirty.right - dirty.left);
      for (int y = dirty.top; y < dirty.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * frame.width + from;
        std::memcpy(presented.data() + row, frame.bits + row, n * 4);
      }
    }
    presentedWindow = window;
    presentedW = frame.width;
    presentedH = frame.height;
  } else {
    presentedWindow = nullptr;  // the next frame goes whole
  }
}
