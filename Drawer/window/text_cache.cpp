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
  uint32_t color;  // COLORREF of a line drawn at full alpha; ARGB of a line kept to the pixel
  uint32_t width, height;  // float bits of the box
  int alignment, trimming;
  bool exact;
  uint32_t fractionX, fractionY;  // float bits of the box's place within a pixel (lines kept to the pixel)
  bool operator<(const LineFormat& o) const {
    return std::tie(font, dpi, color, width, height, alignment, trimming, exact, fractionX, fractionY) <
           std::tie(o.font, o.dpi, o.color, o.width, o.height, o.alignment, o.trimming, o.exact, o.fractionX,
                    o.fractionY);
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
  StraightLayer layer;  // premultiplied at (0, 0) for DrawTextCached; straight, trimmed, for DrawTextExact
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
  int alpha;
  RectF box;
  StringAlignment alignment;
  StringTrimming trimming;
};

void DrawLine(DrawSurface& layer, const void* context) {
  const LineContext& c = *static_cast<const LineContext*>(context);
  DrawTextLine(layer, *c.text, c.font, c.colorref, c.alpha, c.box, c.alignment, c.trimming);
}

// The kept line of `key`, made by `render` when it is not kept; null when rendering fails.
template <typename Render>
const KeptLine* KeptLineFor(const std::wstring& text, const LineFormat& format, Render render) {
  auto it = lines.find(Probe<LineFormat>{&text, format});
  if (it == lines.end()) {
    TextKey key{text, format};
    StraightLayer layer;
    if (!render(&layer)) return nullptr;
    ++rendered;
    size_t bytes = LineBytes(key, layer.layer);
    while (!lineUse.empty() && lineBytes + bytes > kTextLayerByteLimit) DropOldestLine();
    it = lines.emplace(std::move(key), KeptLine{std::move(layer), bytes, {}}).first;
    lineUse.push_front(&it->first);
    it->second.use = lineUse.begin();
    lineBytes += bytes;
  } else if (it->second.use != lineUse.begin()) {
    lineUse.splice(lineUse.begin(), lineUse, it->second.use);
  }
  return &it->second;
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
                    static_cast<int>(alignment), static_cast<int>(trimming), false, 0, 0};
  const KeptLine* kept = KeptLineFor(text, format, [&](StraightLayer* out) {
    LineContext c{&text, font, colorref, 255, RectF(0, 0, layout.Width, layout.Height), alignment, trimming};
    int w = static_cast<int>(std::ceil(layout.Width)), h = static_cast<int>(std::ceil(layout.Height));
    return RenderLayer(0, 0, w, h, DrawLine, &c, &out->layer);
  });
  if (!kept) {
    DrawTextLine(surface, text, font, colorref, alpha, layout, alignment, trimming);
    return;
  }
  // Whole pixels, as grid-fitted text lands.
  BlendLayer(surface, kept->layer.layer, static_cast<int>(std::lround(layout.X)), static_cast<int>(std::lround(layout.Y)),
             alpha);
}

void DrawTextExact(DrawSurface& surface, const std::wstring& text, GpFont* font, uint32_t colorref, int alpha,
                   const RectF& layout, StringAlignment alignment, StringTrimming trimming) {
  if (!surface.bits || layout.Width < 1 || layout.Height < 1 || layout.Width * layout.Height > 400000.0f) {
    DrawTextLine(surface, text, font, colorref, alpha, layout, alignment, trimming);
    return;
  }
  if (alpha <= 0 || text.empty()) return;
  // The line is drawn for the pixel it starts in, so it lands the same when moved by whole pixels.
  float px = std::floor(layout.X), py = std::floor(layout.Y);
  RectF box(layout.X - px, layout.Y - py, layout.Width, layout.Height);
  LineFormat format{font, PanelMetrics.Dpi, ToArgb(colorref, alpha), Bits(layout.Width), Bits(layout.Height),
                    static_cast<int>(alignment), static_cast<int>(trimming), true, Bits(box.X), Bits(box.Y)};
  const KeptLine* kept = KeptLineFor(text, format, [&](StraightLayer* out) {
    LineContext c{&text, font, colorref, alpha, box, alignment, trimming};
    // Anti-aliasing reaches a pixel past the box.
    int w = static_cast<int>(std::ceil(box.X + box.Width)) + 2, h = static_cast<int>(std::ceil(box.Y + box.Height)) + 2;
    return RenderSolidLayer(-1, -1, w + 1, h + 1, ToArgb(colorref, 255), DrawLine, &c, out);
  });
  if (!kept) {
    DrawTextLine(surface, text, font, colorref, alpha, layout, alignment, trimming);
    return;
  }
  BlendStraightLayer(surface, kept->layer, static_cast<int>(px), static_cast<int>(py));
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

namespace {

// A one-pixel surface to measure on outside a paint, set up as the panel's surface is.
struct MeasureSurface {
  GpBitmap* bitmap = nullptr;
  DrawSurface surface;
};
MeasureSurface measuring;

void FreeMeasureSurface() {
  if (measuring.surface.graphics) GdipDeleteGraphics(measuring.surface.graphics);
  if (measuring.bitmap) GdipDisposeImage(measuring.bitmap);
  measuring = MeasureSurface();
}

}  // namespace

float MeasureTextWidth(const std::wstring& text, GpFont* font) {
  if (!measuring.surface.graphics) {
    if (GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppPARGB, nullptr, &measuring.bitmap) != Ok) return 0;
    if (GdipGetImageGraphicsContext(measuring.bitmap, &measuring.surface.graphics) != Ok) {
      FreeMeasureSurface();
      return 0;
    }
    GdipSetTextRenderingHint(measuring.surface.graphics, TextRenderingHintAntiAliasGridFit);
  }
  return MeasureTextWidth(measuring.surface, text, font);
}

TextCacheSize GetTextCacheSize() { return TextCacheSize{lines.size(), lineBytes, widths.size(), widthBytes, rendered}; }

void ClearTextCache() {
  FreeMeasureSurface();
  lines.clear();
  lineUse.clear();
  lineBytes = 0;
  widths.clear();
  widthBytes = 0;
}
