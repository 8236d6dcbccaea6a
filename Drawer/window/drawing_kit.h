// Drawing rules every painter of the drawer shares: paths, soft shadows, category glyphs, one-line
// text, measured text runs, the menu logo and the wallpaper accent. Colours are COLORREF with an
// alpha beside them (Drawer/window/color_rules.h).
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/drawer_logo.h"
#include "common/gdiplus_include.h"
#include "Drawer/window/color_rules.h"

// The caller's Graphics with the last failing GDI+ status; drawing goes on after a failure.
// A surface over a frame's own pixels also has them (premultiplied BGRA, top-down, no transform), so
// kept layers are copied in with plain loops; `clip` bounds those copies (left, top, right, bottom).
struct DrawSurface {
  Gdiplus::GpGraphics* graphics = nullptr;
  Gdiplus::GpStatus lastStatus = Gdiplus::Ok;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  int clip[4] = {0, 0, 0, 0};
};
void RecordStatus(DrawSurface& surface, Gdiplus::GpStatus status);

// Kept pixels live apart from the general heap: blocks of tens or hundreds of kilobytes, made and dropped
// as the panel changes, would otherwise leave holes among its small long-lived blocks, and it would grow
// with every round of changes. Smaller layers (text lines, mostly of one size) share a heap of their
// own; each larger one has pages of its own, which go back to the system when it is dropped (the last
// few dropped are kept, up to kLayerPagesKept bytes, for a layer of the same size that soon follows).
const size_t kLayerPagesFrom = 64 * 1024;
const size_t kLayerPagesKept = 4u << 20;
void* AllocateLayerBytes(size_t bytes);
void FreeLayerBytes(void* p, size_t bytes);
// Bytes of pages held now for layers, those kept for reuse included.
size_t LayerPageBytes();
// Blocks of pages asked of the system for layers since the start.
size_t LayerPageRequests();
template <typename T>
struct LayerAllocator {
  using value_type = T;
  LayerAllocator() = default;
  template <typename U>
  LayerAllocator(const LayerAllocator<U>&) {}
  T* allocate(size_t n) {
    void* p = n <= SIZE_MAX / sizeof(T) ? AllocateLayerBytes(n * sizeof(T)) : nullptr;
    if (!p) std::abort();  // as a failed operator new ends the program
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { FreeLayerBytes(p, n * sizeof(T)); }
  bool operator==(const LayerAllocator&) const { return true; }
};
using LayerPixels = std::vector<uint32_t, LayerAllocator<uint32_t>>;

// Premultiplied pixels drawn once and reused.
struct PixelLayer {
  LayerPixels pixels;
  int width = 0, height = 0;
};
// Draws into a new transparent w × h layer through `draw`, whose Graphics has its origin moved to
// (-x, -y) so the layer holds the pixels of that rectangle; false when GDI+ fails.
bool RenderLayer(int x, int y, int w, int h, void (*draw)(DrawSurface& layer, const void* context), const void* context,
                 PixelLayer* out);
// Draws through `draw` onto the layer's own pixels as RenderLayer does (origin moved to (-x, -y)), so
// a layer drawn in several calls ends as one drawn in one.
bool DrawIntoLayer(PixelLayer* layer, int x, int y, void (*draw)(DrawSurface& layer, const void* context),
                   const void* context);
// As DrawIntoLayer, for the pixels of the rectangle (left, top, right, bottom) alone (in the layer's
// frame coordinates, as x and y): they end as drawing into the whole layer leaves them, for the cost
// of a layer that size; `draw` must change nothing outside it.
bool DrawIntoLayerPart(PixelLayer* layer, int x, int y, int left, int top, int right, int bottom,
                       void (*draw)(DrawSurface& layer, const void* context), const void* context);
// Draws through `draw` onto the surface's own pixels within the rectangle (left, top, right, bottom) and
// the pixel clip, through a GDI+ bitmap over that part alone (in the frame's coordinates, with the
// frame's settings); `draw` must change nothing outside it. Drawn as it is when the surface has no
// pixels of its own.
void DrawInFramePart(DrawSurface& surface, int left, int top, int right, int bottom,
                     void (*draw)(DrawSurface& surface, const void* context), const void* context);
// One GDI+ drawing kept as the straight colours it blends in, trimmed to the pixels it reaches; (x, y)
// is where its first pixel lies in the coordinates it was drawn in. Blended as GDI+ blends a source
// into premultiplied pixels, it lands on exactly the pixels the drawing itself gives over any
// background; a line of text or an image also wherever it is moved by whole pixels (a shape's edges
// are worked out where it lies). Two drawings in one layer would blend into each other and lose that.
struct StraightLayer {
  PixelLayer layer;
  int x = 0, y = 0;
};
// Draws through `draw` into a transparent w × h layer with its origin moved to (-x, -y).
bool RenderStraightLayer(int x, int y, int w, int h, void (*draw)(DrawSurface& layer, const void* context),
                         const void* context, StraightLayer* out);
// As RenderStraightLayer for a drawing in the one colour `rgb` (a line of text in a solid brush).
bool RenderSolidLayer(int x, int y, int w, int h, uint32_t rgb, void (*draw)(DrawSurface& layer, const void* context),
                      const void* context, StraightLayer* out);
// Blends the layer onto the surface's own pixels, moved by (dx, dy), within the pixel clip; nothing
// without pixels.
void BlendStraightLayer(DrawSurface& surface, const StraightLayer& layer, int dx, int dy);
// Source-over of the layer at (x, y), its alpha scaled by alpha / 255 as a GDI+ colour matrix does;
// through GDI+ when the surface has no pixels of its own.
void BlendLayer(DrawSurface& surface, const PixelLayer& layer, int x, int y, int alpha);
// Builds the tables of the pixel loops (about a millisecond), so that no animation frame pays for it.
void WarmPixelTables();
// Work the drawing does, counted for benchmarks, which compare it where timings swing with the load:
// pixels of the GDI+ bitmaps drawn through over layers and frame parts (GDI+ pays for their whole
// area), how many such drawings, pixels blended by our own loops, and pixels sent to the window.
struct PaintWorkRecord {
  int64_t gdiplusPixels = 0, gdiplusDraws = 0, blendedPixels = 0, presentedPixels = 0;
};
extern thread_local PaintWorkRecord PaintWork;  // each thread counts its own
// Source-over of n premultiplied pixels, their alpha scaled by alpha / 255 as BlendLayer does.
void BlendPixels(const uint32_t* src, uint32_t* dst, int n, int alpha);
// A layer's last copy into a frame, replayed while the pixels under it are the same: a layer on an
// unchanged background then costs a compare and a copy.
struct LayerReplay {
  int x = 0, y = 0, left = 0, top = 0, right = 0, bottom = 0;
  LayerPixels under, over;
};
// BlendLayer at full alpha through `replay`, which belongs to this layer alone.
void BlendLayerReplayed(DrawSurface& surface, const PixelLayer& layer, int x, int y, LayerReplay* replay);
// Draws through `draw` onto the surface, or copies back what an earlier drawing through `replay` left
// in the rectangle (left, top, right, bottom) when `sameInputs` and the pixels under it are the same
// as then. `draw` must change no pixel outside the rectangle. True when the drawing was replayed.
// The replay keeps what the drawing left whole, and the pixels under it as runs of equal pixels.
bool DrawReplayed(DrawSurface& surface, int left, int top, int right, int bottom, bool sameInputs, LayerReplay* replay,
                  void (*draw)(DrawSurface& surface, const void* context), const void* context);
// As DrawReplayed, drawing through DrawInFramePart over the same rectangle.
bool DrawReplayedPart(DrawSurface& surface, int left, int top, int right, int bottom, bool sameInputs,
                      LayerReplay* replay, void (*draw)(DrawSurface& surface, const void* context), const void* context);
// Source-over of one premultiplied colour over a rectangle (left, top, right, bottom) of the pixels.
void FillPixels(DrawSurface& surface, int left, int top, int right, int bottom, uint32_t premultiplied);
// Sets the clip of pixel copies to the whole surface, or to a rectangle inside it.
void ResetPixelClip(DrawSurface& surface);
void SetPixelClip(DrawSurface& surface, int left, int top, int right, int bottom);

// Paths: each adds one closed figure to `path`.
Gdiplus::GpStatus AddArcRoundRect(Gdiplus::GpPath* path, const Gdiplus::RectF& rect, float radius);
Gdiplus::GpStatus AddBezierRoundRect(Gdiplus::GpPath* path, float x, float y, float w, float h, float rl, float rr);

// Fills with a solid ARGB brush; strokes with a solid pen of `width` pixels.
void FillPathArgb(DrawSurface& surface, Gdiplus::GpPath* path, uint32_t argb);
void DrawPathArgb(DrawSurface& surface, Gdiplus::GpPath* path, uint32_t argb, float width);

// Soft shadows: rings around the shape, outermost first.
void FillSoftShadow(DrawSurface& surface, const Gdiplus::RectF& rect, float radius, int alpha);
void FillSoftShadowBezier(DrawSurface& surface, const Gdiplus::RectF& rect);

// The glyph of a FileCategory (-1 "all"), centred in rect.
void DrawCategoryGlyph(DrawSurface& surface, int category, const Gdiplus::RectF& rect, uint32_t colorref, int alpha);

// One line of text, vertically centred, no wrapping.
void DrawTextLine(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font, uint32_t colorref, int alpha,
                  const Gdiplus::RectF& layout, Gdiplus::StringAlignment alignment, Gdiplus::StringTrimming trimming);

// Width and height of one line of text in `font` (zero when it cannot be measured).
Gdiplus::RectF MeasureTextLine(DrawSurface& surface, const std::wstring& text, Gdiplus::GpFont* font);

// Computes the panel's accent and tint from the desktop wallpaper (the picture helper decodes it).
void AccentFromWallpaper();
// The same off the window's thread: the window gets WM_APP_ACCENT_READY once the colour is known
// (nothing when there is none, and the default accent stays).
void StartAccentFromWallpaper(HWND window);
// Applies the colour the start's read posted (once; any later post is ignored) and repaints.
void OnAccentReady(WPARAM colour);
// Waits for the start's read (the drawer's exit, before GDI+ shuts down).
void WaitAccentRead(uint32_t timeoutMs);
