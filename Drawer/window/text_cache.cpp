#include "Drawer/window/text_cache.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "Drawer/window/panel_metrics.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

struct TextKey {
  std::wstring text;
  GpFont* font;
  int dpi;
  uint32_t color;
  uint32_t width, height;  // float bits of the box
  int alignment, trimming;
  bool operator<(const TextKey& o) const {
    return std::tie(text, font, dpi, color, width, height, alignment, trimming) <
           std::tie(o.text, o.font, o.dpi, o.color, o.width, o.height, o.alignment, o.trimming);
  }
};

struct WidthKey {
  std::wstring text;
  GpFont* font;
  int dpi;
  bool operator<(const WidthKey& o) const { return std::tie(text, font, dpi) < std::tie(o.text, o.font, o.dpi); }
};

const size_t kTextLimit = 1500;
const size_t kWidthLimit = 20000;
std::map<TextKey, GpBitmap*> lines;
std::map<WidthKey, float> widths;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

GpBitmap* RenderLine(const TextKey& key, const std::wstring& text, GpFont* font, uint32_t colorref, const RectF& box,
                     StringAlignment alignment, StringTrimming trimming) {
  int w = static_cast<int>(std::ceil(box.Width)), h = static_cast<int>(std::ceil(box.Height));
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok) return nullptr;
  DrawSurface line;
  if (GdipGetImageGraphicsContext(bitmap, &line.graphics) != Ok) {
    GdipDisposeImage(bitmap);
    return nullptr;
  }
  GdipSetTextRenderingHint(line.graphics, TextRenderingHintAntiAliasGridFit);
  DrawTextLine(line, text, font, colorref, 255, RectF(0, 0, box.Width, box.Height), alignment, trimming);
  GdipDeleteGraphics(line.graphics);
  if (line.lastStatus != Ok) {
    GdipDisposeImage(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace

void DrawTextCached(DrawSurface& surface, const std::wstring& text, GpFont* font, uint32_t colorref, int alpha,
                    const RectF& layout, StringAlignment alignment, StringTrimming trimming) {
  if (alpha <= 0 || text.empty()) return;
  if (layout.Width < 1 || layout.Height < 1 || layout.Width * layout.Height > 400000.0f) {
    DrawTextLine(surface, text, font, colorref, alpha, layout, alignment, trimming);
    return;
  }
  TextKey key{text, font, PanelMetrics.Dpi, colorref & 0xFFFFFF, Bits(layout.Width), Bits(layout.Height),
              static_cast<int>(alignment), static_cast<int>(trimming)};
  auto it = lines.find(key);
  GpBitmap* bitmap = it == lines.end() ? nullptr : it->second;
  if (!bitmap) {
    bitmap = RenderLine(key, text, font, colorref, layout, alignment, trimming);
    if (!bitmap) {
      DrawTextLine(surface, text, font, colorref, alpha, layout, alignment, trimming);
      return;
    }
    if (lines.size() >= kTextLimit) ClearTextCache();
    lines[key] = bitmap;
  }
  UINT w = 0, h = 0;
  GdipGetImageWidth(bitmap, &w);
  GdipGetImageHeight(bitmap, &h);
  // Whole pixels, as grid-fitted text lands.
  INT x = static_cast<INT>(std::lround(layout.X)), y = static_cast<INT>(std::lround(layout.Y));
  InterpolationMode oldMode = InterpolationModeDefault;
  GdipGetInterpolationMode(surface.graphics, &oldMode);
  GdipSetInterpolationMode(surface.graphics, InterpolationModeNearestNeighbor);
  if (alpha >= 255) {
    RecordStatus(surface, GdipDrawImageRectI(surface.graphics, bitmap, x, y, static_cast<INT>(w), static_cast<INT>(h)));
  } else {
    GpImageAttributes* attributes = nullptr;
    if (GdipCreateImageAttributes(&attributes) == Ok) {
      ColorMatrix matrix = {};
      for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
      matrix.m[3][3] = static_cast<REAL>(alpha) / 255.0f;
      GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                        ColorMatrixFlagsDefault);
      RecordStatus(surface, GdipDrawImageRectRectI(surface.graphics, bitmap, x, y, static_cast<INT>(w),
                                                   static_cast<INT>(h), 0, 0, static_cast<INT>(w), static_cast<INT>(h),
                                                   UnitPixel, attributes, nullptr, nullptr));
      GdipDisposeImageAttributes(attributes);
    }
  }
  GdipSetInterpolationMode(surface.graphics, oldMode);
}

float MeasureTextWidth(DrawSurface& surface, const std::wstring& text, GpFont* font) {
  WidthKey key{text, font, PanelMetrics.Dpi};
  auto it = widths.find(key);
  if (it != widths.end()) return it->second;
  float w = MeasureTextLine(surface, text, font).Width;
  if (widths.size() >= kWidthLimit) widths.clear();
  widths[key] = w;
  return w;
}

void ClearTextCache() {
  for (auto& entry : lines) GdipDisposeImage(entry.second);
  lines.clear();
  widths.clear();
}
