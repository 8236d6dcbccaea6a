// Kept layers of premultiplied pixels and their source-over copy into a frame.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Drawer/window/drawing_kit.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

thread_local PaintWorkRecord PaintWork;

namespace {

// Source-over with the rounding GDI+ gives when it draws into a premultiplied bitmap: the destination is
// unpremultiplied, blended with the source and premultiplied again, so kept layers land on the same
// pixels as drawing straight into the frame would.
struct BlendTables {
  uint8_t unpremultiply[256][256];  // [a][c]: c × 255 / a
  uint8_t premultiply[256][256];    // [a][c]: c × a / 255, rounded
  uint8_t unpremultiplyFixed[256][256];  // [a][c]: c × (255 × 2^16 / a) / 2^16, as a colour matrix reads
  uint64_t reciprocal[256];         // 2^32 / a, rounded up
  BlendTables() {
    for (int a = 0; a < 256; ++a) {
      for (int c = 0; c < 256; ++c) {
        unpremultiply[a][c] = static_cast<uint8_t>(a ? std::min(255, c * 255 / a) : 0);
        unpremultiplyFixed[a][c] = static_cast<uint8_t>(a ? std::min(255, (c * ((255 << 16) / a)) >> 16) : 0);
        premultiply[a][c] = static_cast<uint8_t>((c * a + 127) / 255);
      }
      reciprocal[a] = a ? ((1ull << 32) + a - 1) / a : 0;
    }
  }
};
const BlendTables& Tables() {
  static const BlendTables tables;
  return tables;
}

// `s` straight (not premultiplied) with alpha fa: the form GDI+ blends a source in after a colour matrix.
inline uint32_t OverStraight(uint32_t s, uint32_t fa, uint32_t d) {
  if (fa == 0) return d;
  const BlendTables& t = Tables();
  uint32_t da = d >> 24;
  uint32_t ba = da * (255 - fa) / 255;
  if (ba == 0) {  // the destination drops out: only the source's round trip is left
    uint32_t out = fa << 24;
    for (int shift = 0; shift < 24; shift += 8) out |= static_cast<uint32_t>(t.premultiply[fa][(s >> shift) & 0xFF]) << shift;
    return out;
  }
  uint32_t a = ba + fa;
  uint64_t r = t.reciprocal[a];
  uint32_t out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t bg = t.unpremultiply[da][(d >> shift) & 0xFF];
    uint32_t x = bg * ba + ((s >> shift) & 0xFF) * fa;
    uint32_t c = static_cast<uint32_t>((x * r) >> 32);
    out |= static_cast<uint32_t>(t.premultiply[a][c > 255 ? 255 : c]) << shift;
  }
  return out;
}

// A straight source as GDI+ blends it into premultiplied pixels when it drew it itself (text, an image)
// or read it through a colour matrix: as OverStraight, but the destination is unpremultiplied in
// 16-bit fixed point.
inline uint32_t OverDrawn(uint32_t s, uint32_t fa, uint32_t d) {
  const BlendTables& t = Tables();
  uint32_t da = d >> 24;
  uint32_t ba = da * (255 - fa) / 255;
  uint32_t a = ba + fa;
  uint64_t r = t.reciprocal[a];
  uint32_t out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t x = t.unpremultiplyFixed[da][(d >> shift) & 0xFF] * ba + ((s >> shift) & 0xFF) * fa;
    uint32_t c = static_cast<uint32_t>((x * r) >> 32);
    out |= static_cast<uint32_t>(t.premultiply[a][c > 255 ? 255 : c]) << shift;
  }
  return out;
}

inline uint32_t Over(uint32_t s, uint32_t d) {
  uint32_t fa = s >> 24;
  if (fa == 255) return s;
  if (fa == 0) return d;
  const BlendTables& t = Tables();
  uint32_t straight = 0;
  for (int shift = 0; shift < 24; shift += 8) straight |= static_cast<uint32_t>(t.unpremultiply[fa][(s >> shift) & 0xFF]) << shift;
  return OverStraight(straight, fa, d);
}

// Neighbouring pixels are mostly alike (flat fills, gradients along one axis), so the last source and
// destination pair is remembered with its result.
void BlendRow(const uint32_t* src, uint32_t* dst, int n) {
  uint32_t lastS = 0, lastD = 0, lastOut = 0;  // a source of 0 never reaches the memo
  for (int i = 0; i < n; ++i) {
    uint32_t s = src[i];
    if (s >= 0xFF000000u) {
      dst[i] = s;
    } else if (s) {
      uint32_t d = dst[i];
      if (s != lastS || d != lastD) {
        lastS = s;
        lastD = d;
        lastOut = Over(s, d);
      }
      dst[i] = lastOut;
    }
  }
}

// A faded copy as GDI+ makes it: source and destination unpremultiplied in 16-bit fixed point, the
// source's alpha scaled by the colour matrix (the factor rounded to 1/256, the product truncated),
// blended straight and premultiplied again.
void BlendRowFaded(const uint32_t* src, uint32_t* dst, int n, int alpha) {
  const BlendTables& t = Tables();
  const auto factor = static_cast<uint32_t>(std::floor(static_cast<float>(alpha) / 255.0f * 256.0 + 0.5));
  uint32_t lastS = 0, lastD = 0, lastOut = 0;  // a source of alpha 0 never reaches the memo
  for (int i = 0; i < n; ++i) {
    uint32_t s = src[i];
    uint32_t sa = s >> 24;
    uint32_t fa = std::min<uint32_t>(255, sa * factor / 256);
    if (fa == 0) continue;
    uint32_t d = dst[i];
    if (s == lastS && d == lastD) {
      dst[i] = lastOut;
      continue;
    }
    uint32_t straight = 0;
    for (int shift = 0; shift < 24; shift += 8) straight |= static_cast<uint32_t>(t.unpremultiplyFixed[sa][(s >> shift) & 0xFF]) << shift;
    uint32_t out = OverDrawn(straight, fa, d);
    lastS = s;
    lastD = d;
    lastOut = out;
    dst[i] = out;
  }
}

void BlendThroughGdiplus(DrawSurface& surface, const PixelLayer& layer, int x, int y, int alpha) {
  GpBitmap* bitmap = nullptr;
  GpStatus status = GdipCreateBitmapFromScan0(layer.width, layer.height, layer.width * 4, PixelFormat32bppPARGB,
                                              reinterpret_cast<BYTE*>(const_cast<uint32_t*>(layer.pixels.data())),
                                              &bitmap);
  if (status != Ok) {
    RecordStatus(surface, status);
    return;
  }
  InterpolationMode oldMode = InterpolationModeDefault;
  GdipGetInterpolationMode(surface.graphics, &oldMode);
  GdipSetInterpolationMode(surface.graphics, InterpolationModeNearestNeighbor);
  GpImageAttributes* attributes = nullptr;
  if (alpha < 255 && GdipCreateImageAttributes(&attributes) == Ok) {
    ColorMatrix matrix = {};
    for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
    matrix.m[3][3] = static_cast<REAL>(alpha) / 255.0f;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                      ColorMatrixFlagsDefault);
  }
  RecordStatus(surface, GdipDrawImageRectRectI(surface.graphics, bitmap, x, y, layer.width, layer.height, 0, 0,
                                               layer.width, layer.height, UnitPixel, attributes, nullptr, nullptr));
  if (attributes) GdipDisposeImageAttributes(attributes);
  GdipSetInterpolationMode(surface.graphics, oldMode);
  GdipDisposeImage(bitmap);
}

}  // namespace

namespace {

// GDI+ over the part (left, top, right, bottom) alone of pixels whose first one lies at (x, y); `draw`
// gets `surface` with a Graphics whose origin is moved to (-x, -y). A bitmap over just that part: GDI+
// works through a bitmap's whole area each time it draws into it, however little it draws.
GpStatus DrawOverPart(uint32_t* pixels, int stride, PixelFormat format, int x, int y, int left, int top, int right,
                  int bottom, DrawSurface surface, void (*draw)(DrawSurface& layer, const void* context),
                  const void* context) {
  PaintWork.gdiplusPixels += static_cast<int64_t>(right - left) * (bottom - top);
  ++PaintWork.gdiplusDraws;
  GpBitmap* bitmap = nullptr;
  BYTE* scan0 = reinterpret_cast<BYTE*>(pixels + static_cast<size_t>(top - y) * stride + (left - x));
  GpStatus status = GdipCreateBitmapFromScan0(right - left, bottom - top, stride * 4, format, scan0, &bitmap);
  if (status != Ok) return status;
  surface.lastStatus = Ok;
  status = GdipGetImageGraphicsContext(bitmap, &surface.graphics);
  if (status == Ok) {
    GdipSetSmoothingMode(surface.graphics, SmoothingModeAntiAlias);
    GdipSetTextRenderingHint(surface.graphics, TextRenderingHintAntiAliasGridFit);
    GdipSetInterpolationMode(surface.graphics, InterpolationModeHighQualityBicubic);
    GdipTranslateWorldTransform(surface.graphics, static_cast<REAL>(-left), static_cast<REAL>(-top), MatrixOrderPrepend);
    draw(surface, context);
    GdipFlush(surface.graphics, FlushIntentionSync);
    GdipDeleteGraphics(surface.graphics);
    status = surface.lastStatus;
  }
  GdipDisposeImage(bitmap);
  return status;
}

bool DrawIntoPixels(PixelLayer* layer, PixelFormat format, int x, int y, int left, int top, int right, int bottom,
                    void (*draw)(DrawSurface& layer, const void* context), const void* context) {
  left = std::max(left, x);
  top = std::max(top, y);
  right = std::min(right, x + layer->width);
  bottom = std::min(bottom, y + layer->height);
  if (left >= right || top >= bottom) return layer->width > 0 && layer->height > 0;
  return DrawOverPart(layer->pixels.data(), layer->width, format, x, y, left, top, right, bottom, DrawSurface(), draw,
                      context) == Ok;
}

}  // namespace

bool DrawIntoLayerPart(PixelLayer* layer, int x, int y, int left, int top, int right, int bottom,
                       void (*draw)(DrawSurface& layer, const void* context), const void* context) {
  return DrawIntoPixels(layer, PixelFormat32bppPARGB, x, y, left, top, right, bottom, draw, context);
}

bool DrawIntoLayer(PixelLayer* layer, int x, int y, void (*draw)(DrawSurface& layer, const void* context),
                   const void* context) {
  if (layer->width < 1 || layer->height < 1) return false;
  return DrawIntoLayerPart(layer, x, y, x, y, x + layer->width, y + layer->height, draw, context);
}

void DrawInFramePart(DrawSurface& surface, int left, int top, int right, int bottom,
                     void (*draw)(DrawSurface& surface, const void* context), const void* context) {
  int x0 = std::max(left, surface.clip[0]), x1 = std::min(right, surface.clip[2]);
  int y0 = std::max(top, surface.clip[1]), y1 = std::min(bottom, surface.clip[3]);
  if (!surface.bits || x0 >= x1 || y0 >= y1) {
    draw(surface, context);
    return;
  }
  DrawSurface part = surface;
  SetPixelClip(part, x0, y0, x1, y1);
  RecordStatus(surface, DrawOverPart(surface.bits, surface.width, PixelFormat32bppPARGB, 0, 0, x0, y0, x1, y1, part,
                                      draw, context));
}

namespace {

// The drawn pixels of a w × h layer at (x, y), trimmed; `solid` gives every pixel that colour with its
// alpha, else the pixels are taken as they are.
void TrimToStraight(const PixelLayer& drawn, int x, int y, bool solid, uint32_t rgb, StraightLayer* out) {
  const int w = drawn.width, h = drawn.height;
  int left = w, top = h, right = 0, bottom = 0;
  for (int row = 0; row < h; ++row) {
    const uint32_t* p = drawn.pixels.data() + static_cast<size_t>(row) * w;
    for (int col = 0; col < w; ++col) {
      if ((p[col] >> 24) == 0) continue;
      left = std::min(left, col);
      right = std::max(right, col + 1);
      top = std::min(top, row);
      bottom = row + 1;
    }
  }
  out->x = x;
  out->y = y;
  if (left >= right) return;  // nothing drawn
  out->x = x + left;
  out->y = y + top;
  out->layer.width = right - left;
  out->layer.height = bottom - top;
  out->layer.pixels.resize(static_cast<size_t>(out->layer.width) * out->layer.height);
  uint32_t* to = out->layer.pixels.data();
  for (int row = top; row < bottom; ++row) {
    const uint32_t* p = drawn.pixels.data() + static_cast<size_t>(row) * w;
    for (int col = left; col < right; ++col) {
      uint32_t a = p[col] & 0xFF000000u;
      *to++ = solid ? (a ? a | (rgb & 0xFFFFFF) : 0) : p[col];
    }
  }
}

}  // namespace

bool RenderStraightLayer(int x, int y, int w, int h, void (*draw)(DrawSurface& layer, const void* context),
                         const void* context, StraightLayer* out) {
  *out = StraightLayer();
  PixelLayer drawn;
  drawn.pixels.assign(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 0);
  drawn.width = w;
  drawn.height = h;
  // Over nothing, GDI+ stores a source pixel as it is: the layer holds what it would blend in.
  if (!DrawIntoPixels(&drawn, PixelFormat32bppARGB, x, y, x, y, x + w, y + h, draw, context)) return false;
  TrimToStraight(drawn, x, y, false, 0, out);
  return true;
}

bool RenderSolidLayer(int x, int y, int w, int h, uint32_t rgb, void (*draw)(DrawSurface& layer, const void* context),
                      const void* context, StraightLayer* out) {
  *out = StraightLayer();
  PixelLayer drawn;
  // Over nothing a premultiplied pixel's alpha is the source's own; GDI+ draws these faster.
  if (!RenderLayer(x, y, w, h, draw, context, &drawn)) return false;
  TrimToStraight(drawn, x, y, true, rgb, out);
  return true;
}

void BlendStraightLayer(DrawSurface& surface, const StraightLayer& kept, int dx, int dy) {
  const PixelLayer& layer = kept.layer;
  int x = kept.x + dx, y = kept.y + dy;
  int x0 = std::max(x, surface.clip[0]), x1 = std::min(x + layer.width, surface.clip[2]);
  int y0 = std::max(y, surface.clip[1]), y1 = std::min(y + layer.height, surface.clip[3]);
  if (!surface.bits || x0 >= x1 || y0 >= y1) return;
  uint32_t lastS = 0, lastD = 0, lastOut = 0;  // a source of alpha 0 never reaches the memo
  for (int row = y0; row < y1; ++row) {
    const uint32_t* src = layer.pixels.data() + static_cast<size_t>(row - y) * layer.width + (x0 - x);
    uint32_t* dst = surface.bits + static_cast<size_t>(row) * surface.width + x0;
    for (int i = 0; i < x1 - x0; ++i) {
      uint32_t s = src[i];
      if ((s >> 24) == 0) continue;
      if (s != lastS || dst[i] != lastD) {
        lastS = s;
        lastD = dst[i];
        lastOut = OverDrawn(s, s >> 24, lastD);
      }
      dst[i] = lastOut;
    }
  }
}

bool RenderLayer(int x, int y, int w, int h, void (*draw)(DrawSurface& layer, const void* context), const void* context,
                 PixelLayer* out) {
  // The layer draws into the storage `out` had: a kept layer made anew in place asks for no fresh pages.
  PixelLayer layer;
  layer.pixels.swap(out->pixels);
  *out = PixelLayer();
  if (w < 1 || h < 1) return false;
  layer.pixels.assign(static_cast<size_t>(w) * h, 0);
  layer.width = w;
  layer.height = h;
  if (!DrawIntoLayer(&layer, x, y, draw, context)) return false;
  *out = std::move(layer);
  return true;
}

void BlendPixels(const uint32_t* src, uint32_t* dst, int n, int alpha) {
  PaintWork.blendedPixels += n;
  if (alpha >= 255) {
    BlendRow(src, dst, n);
  } else if (alpha > 0) {
    BlendRowFaded(src, dst, n, alpha);
  }
}

void WarmPixelTables() { Tables(); }

void ResetPixelClip(DrawSurface& surface) { SetPixelClip(surface, 0, 0, surface.width, surface.height); }

void SetPixelClip(DrawSurface& surface, int left, int top, int right, int bottom) {
  surface.clip[0] = std::clamp(left, 0, surface.width);
  surface.clip[1] = std::clamp(top, 0, surface.height);
  surface.clip[2] = std::clamp(right, surface.clip[0], surface.width);
  surface.clip[3] = std::clamp(bottom, surface.clip[1], surface.height);
}

void BlendLayer(DrawSurface& surface, const PixelLayer& layer, int x, int y, int alpha) {
  if (alpha <= 0 || layer.width < 1 || layer.height < 1) return;
  if (!surface.bits) {
    if (surface.graphics) BlendThroughGdiplus(surface, layer, x, y, alpha);
    return;
  }
  int x0 = std::max(x, surface.clip[0]), x1 = std::min(x + layer.width, surface.clip[2]);
  int y0 = std::max(y, surface.clip[1]), y1 = std::min(y + layer.height, surface.clip[3]);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    const uint32_t* src = layer.pixels.data() + static_cast<size_t>(row - y) * layer.width + (x0 - x);
    uint32_t* dst = surface.bits + static_cast<size_t>(row) * surface.width + x0;
    BlendPixels(src, dst, x1 - x0, alpha);
  }
}

namespace {

// A replay's new place; its buffers keep their memory from one copy to the next (fresh pages cost more
// than the copies).
void PlaceReplay(LayerReplay* r, int x, int y, int left, int top, int right, int bottom) {
  r->x = x;
  r->y = y;
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
}

}  // namespace

void BlendLayerReplayed(DrawSurface& surface, const PixelLayer& layer, int x, int y, LayerReplay* replay) {
  if (!surface.bits || !replay) {
    BlendLayer(surface, layer, x, y, 255);
    return;
  }
  int x0 = std::max(x, surface.clip[0]), x1 = std::min(x + layer.width, surface.clip[2]);
  int y0 = std::max(y, surface.clip[1]), y1 = std::min(y + layer.height, surface.clip[3]);
  if (x0 >= x1 || y0 >= y1) return;
  LayerReplay& r = *replay;
  const size_t n = static_cast<size_t>(x1 - x0), bytes = n * 4;
  auto frameRow = [&](int line) { return surface.bits + static_cast<size_t>(line) * surface.width + x0; };
  auto keptRow = [&](LayerPixels& kept, int line) { return kept.data() + (line - y0) * n; };
  bool same = r.x == x && r.y == y && r.left == x0 && r.top == y0 && r.right == x1 && r.bottom == y1 &&
              r.under.size() == n * static_cast<size_t>(y1 - y0);
  for (int line = y0; same && line < y1; ++line) same = std::memcmp(frameRow(line), keptRow(r.under, line), bytes) == 0;
  if (same) {
    for (int line = y0; line < y1; ++line) std::memcpy(frameRow(line), keptRow(r.over, line), bytes);
    return;
  }
  PlaceReplay(&r, x, y, x0, y0, x1, y1);
  r.under.resize(n * static_cast<size_t>(y1 - y0));
  for (int line = y0; line < y1; ++line) std::memcpy(keptRow(r.under, line), frameRow(line), bytes);
  BlendLayer(surface, layer, x, y, 255);
  r.over.resize(r.under.size());
  for (int line = y0; line < y1; ++line) std::memcpy(keptRow(r.over, line), frameRow(line), bytes);
}

namespace {

// The pixels of a rectangle as runs of equal pixels, row by row: a pixel and its count. What lies
// under a drawing is mostly flat, so this keeps it in little room.
void EncodeRuns(const DrawSurface& surface, int x0, int y0, int x1, int y1, LayerPixels* runs) {
  runs->clear();
  for (int line = y0; line < y1; ++line) {
    const uint32_t* p = surface.bits + static_cast<size_t>(line) * surface.width;
    for (int x = x0; x < x1;) {
      uint32_t v = p[x];
      int end = x + 1;
      while (end < x1 && p[end] == v) ++end;
      runs->push_back(v);
      runs->push_back(static_cast<uint32_t>(end - x));
      x = end;
    }
  }
}

bool SameAsRuns(const DrawSurface& surface, int x0, int y0, int x1, int y1, const LayerPixels& runs) {
  size_t k = 0;
  for (int line = y0; line < y1; ++line) {
    const uint32_t* p = surface.bits + static_cast<size_t>(line) * surface.width;
    for (int x = x0; x < x1;) {
      if (k + 1 >= runs.size()) return false;
      uint32_t v = runs[k], count = runs[k + 1];
      k += 2;
      if (count == 0 || count > static_cast<uint32_t>(x1 - x)) return false;
      uint32_t differ = 0;
      for (uint32_t i = 0; i < count; ++i) differ |= p[x + i] ^ v;
      if (differ) return false;
      x += static_cast<int>(count);
    }
  }
  return k == runs.size();
}

}  // namespace

bool DrawReplayed(DrawSurface& surface, int left, int top, int right, int bottom, bool sameInputs, LayerReplay* replay,
                  void (*draw)(DrawSurface& surface, const void* context), const void* context) {
  int x0 = std::max(left, surface.clip[0]), x1 = std::min(right, surface.clip[2]);
  int y0 = std::max(top, surface.clip[1]), y1 = std::min(bottom, surface.clip[3]);
  if (!surface.bits || !replay || x0 >= x1 || y0 >= y1) {
    if (replay) *replay = LayerReplay();
    draw(surface, context);
    return false;
  }
  LayerReplay& r = *replay;
  const size_t n = static_cast<size_t>(x1 - x0), bytes = n * 4;
  auto frameRow = [&](int line) { return surface.bits + static_cast<size_t>(line) * surface.width + x0; };
  auto keptRow = [&](LayerPixels& kept, int line) { return kept.data() + (line - y0) * n; };
  // `under` holds the pixels under the drawing as runs, `over` what the drawing left.
  bool same = sameInputs && r.left == x0 && r.top == y0 && r.right == x1 && r.bottom == y1 &&
              r.over.size() == n * static_cast<size_t>(y1 - y0) && SameAsRuns(surface, x0, y0, x1, y1, r.under);
  if (same) {
    for (int line = y0; line < y1; ++line) std::memcpy(frameRow(line), keptRow(r.over, line), bytes);
    return true;
  }
  PlaceReplay(&r, x0, y0, x0, y0, x1, y1);
  EncodeRuns(surface, x0, y0, x1, y1, &r.under);
  r.over.resize(n * static_cast<size_t>(y1 - y0));
  draw(surface, context);
  for (int line = y0; line < y1; ++line) std::memcpy(keptRow(r.over, line), frameRow(line), bytes);
  return false;
}

bool DrawReplayedPart(DrawSurface& surface, int left, int top, int right, int bottom, bool sameInputs,
                      LayerReplay* replay, void (*draw)(DrawSurface& surface, const void* context), const void* context) {
  struct Part {
    int left, top, right, bottom;
    void (*draw)(DrawSurface& surface, const void* context);
    const void* context;
  } part{left, top, right, bottom, draw, context};
  auto drawPart = [](DrawSurface& s, const void* c) {
    const Part& p = *static_cast<const Part*>(c);
    DrawInFramePart(s, p.left, p.top, p.right, p.bottom, p.draw, p.context);
  };
  return DrawReplayed(surface, left, top, right, bottom, sameInputs, replay, drawPart, &part);
}

void FillPixels(DrawSurface& surface, int left, int top, int right, int bottom, uint32_t premultiplied) {
  int x0 = std::max(left, surface.clip[0]), x1 = std::min(right, surface.clip[2]);
  int y0 = std::max(top, surface.clip[1]), y1 = std::min(bottom, surface.clip[3]);
  if (x0 >= x1 || y0 >= y1 || premultiplied == 0) return;
  uint32_t lastD = surface.bits[static_cast<size_t>(y0) * surface.width + x0];
  uint32_t lastOut = Over(premultiplied, lastD);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = surface.bits + static_cast<size_t>(y) * surface.width;
    for (int x = x0; x < x1; ++x) {
      if (row[x] != lastD) {
        lastD = row[x];
        lastOut = Over(premultiplied, lastD);
      }
      row[x] = lastOut;
    }
  }
}
