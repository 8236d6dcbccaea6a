#include "Drawer/window/text_cache.h"

#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <tuple>

#include "Drawer/window/panel_metrics.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Everything but the text that a rendered line depends on.
struct LineFormat {
  GpFont* font;
  int dpi;
  uint32_t color;
  uint32_t width, height;  // float bits of the box
  int alignment, trimming;
  bool operator<(const LineFormat& o) const {
    return std::tie(font, dpi, color, width, height, alignment, trimming) <
           std::tie(o.font, o.dpi, o.color, o.width, o.height, o.alignment, o.trimming);
  }
};
// ... and that a measured width depends on.
struct WidthFormat {
  GpFont* font;
  int dpi;
  bool operator<(const WidthFormat& o) const { return std::tie(font, dpi) < std::tie(o.font, o.dpi); }
};

template <typename Format>
struct Keyed {
  std::wstring text;
  Format format;
};
// A key that points at the caller's text, so a look-up copies nothing.
template <typename Format>
struct Probe {
  const std::wstring* text;
  Format format;
};
template <typename Format>
struct KeyedLess {
  using is_transparent = void;
  static const std::wstring& Text(const Keyed<Format>& k) { return k.text; }
  static const std::wstring& Text(const Probe<Format>& k) { return *k.text; }
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    int c = Text(a).compare(Text(b));
    return c != 0 ? c < 0 : a.format < b.format;
  }
};
using TextKey = Keyed<LineFormat>;
using WidthKey = Keyed<WidthFormat>;

struct KeptLine {
  PixelLayer layer;
  size_t bytes = 0;
  std::list<const TextKey*>::iterator use;
};

std::map<TextKey, KeptLine, KeyedLess<LineFormat>> lines;
std::list<const TextKey*> lineUse;  // the keys in `lines`, most recently drawn first
size_t lineBytes = 0;
size_t rendered = 0;
std::map<WidthKey, float, KeyedLess<WidthFormat>> widths;
size_t widthBytes = 0;

// What an entry holds on the heap: its pixels, its text and the map and list nodes.
size_t LineBytes(const TextKey& key, const PixelLayer& layer) {
  return layer.pixels.size() * sizeof(uint32_t) + key.text.capacity() * sizeof(wchar_t) + sizeof(TextKey) +
         sizeof(KeptLine) + 96;
}
size_t WidthBytes(const WidthKey& key) { return key.text.capacity() * sizeof(wchar_t) + sizeof(WidthKey) + 64; }

void DropOldestLine() {
  auto old = lines.find(*lineUse.back());
  lineUse.pop_back();
  if (old == lines.end()) return;
  lineBytes -= old->second.bytes;
  lines.erase(old);
}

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
  LineFormat format{font, PanelMetrics.Dpi, colorref & 0xFFFFFF, Bits(layout.Width), Bits(layout.Height),
                    static_cast<int>(alignment), static_cast<int>(trimming)};
  auto it = lines.find(Probe<LineFormat>{&text, format});
  if (it == lines.end()) {
    TextKey key{text, format};
    LineContext c{&text, font, colorref, RectF(0, 0, layout.Width, layout.Height), alignment, trimming};
    PixelLayer layer;
    int w = static_cast<int>(std::ceil(layout.Width)), h = static_cast<int>(std::ceil(layout.Height));
    if (!RenderLayer(0, 0, w, h, DrawLine, &c, &layer)) {
      DrawTextLine(surface, text, font, colorref, alpha, layout, alignment, trimming);
      return;
    }
    ++rendered;
    size_t bytes = LineBytes(key, layer);
    while (!lineUse.empty() && lineBytes + bytes > kTextLayerByteLimit) DropOldestLine();
    it = lines.emplace(std::move(key), KeptLine{std::move(layer), bytes, {}}).first;
    lineUse.push_front(&it->first);
    it->second.use = lineUse.begin();
    lineBytes += bytes;
  } else if (it->second.use != lineUse.begin()) {
    lineUse.splice(lineUse.begin(), lineUse, it->second.use);
  }
  // Whole pixels, as grid-fitted text lands.
  BlendLayer(surface, it->second.layer, static_cast<int>(std::lround(layout.X)), static_cast<int>(std::lround(layout.Y)),
             alpha);
}

float MeasureTextWidth(DrawSurface& surface, const std::wstring& text, GpFont* font) {
  WidthFormat format{font, PanelMetrics.Dpi};
  auto it = widths.find(Probe<WidthFormat>{&text, format});
  if (it != widths.end()) return it->second;
  WidthKey key{text, format};
  float w = MeasureTextLine(surface, text, font).Width;
  size_t bytes = WidthBytes(key);
  if (widthBytes + bytes > kTextWidthByteLimit) {
    widths.clear();
    widthBytes = 0;
  }
  widths.emplace(std::move(key), w);
  widthBytes += bytes;
  return w;
}

TextCacheSize GetTextCacheSize() { return TextCacheSize{lines.size(), lineBytes, widths.size(), widthBytes, rendered}; }

void ClearTextCache() {
  lines.clear();
  lineUse.clear();
  lineBytes = 0;
  widths.clear();
  widthBytes = 0;
}
