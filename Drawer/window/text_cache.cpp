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
std::map<TextKey, PixelLayer> lines;
std::map<WidthKey, float> widths;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

struct LineContext {
  const std::wstring* text;
  GpFont* font;
  uint32_t colorref;
  RectF box;
  StringAlignment alignment;
  StringTrimming trimming;
};

void DrawLine(DrawSurface& layer, const void* context) {
  const LineContext& c = *static_cast<const LineContext*>(context);
  DrawTextLine(layer, *c.text, c.font, c.colorref, 255, c.box, c.alignment, c.trimming);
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
  if (it == lines.end()) {
    LineContext c{&text, font, colorref, RectF(0, 0, layout.Width, layout.Height), alignment, trimming};
    PixelLayer layer;
    int w = static_cast<int>(std::ceil(layout.Width)), h = static_cast<int>(std::ceil(layout.Height));
    if (!RenderLayer(0, 0, w, h, DrawLine, &c, &layer)) {
      DrawTextLine(surface, text, font, colorref, alpha, layout, alignment, trimming);
      return;
    }
    if (lines.size() >= kTextLimit) ClearTextCache();
    it = lines.emplace(key, std::move(layer)).first;
  }
  // Whole pixels, as grid-fitted text lands.
  BlendLayer(surface, it->second, static_cast<int>(std::lround(layout.X)), static_cast<int>(std::lround(layout.Y)),
             alpha);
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
  lines.clear();
  widths.clear();
}
