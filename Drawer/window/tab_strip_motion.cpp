// The tab strip while it slides and fades. A plain tab is put together in the order the painter
// draws it: the soft shadow, drawn once for the frame and moved by whole rows to every plain tab; the
// face, drawn through GDI+; the name, kept as drawn at rest at full alpha and moved and faded by our
// own loop. The hovered and the current tab, the badges and the "+" are drawn through GDI+.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Drawer/core/drawer_state.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/tab_strip_parts.h"

using Gdiplus::RectF;

bool ComposeStripInMotion = true;

namespace {

int Alpha(int a, double eased) { return static_cast<int>(a * eased); }

// A pixel layer and the frame position of its top-left pixel.
struct Placed {
  PixelLayer layer;
  int x = 0, y = 0;
};

struct NameKey {
  std::wstring name;
  uint32_t color = 0;
  int dpi = 0, width = 0, height = 0;
  bool operator==(const NameKey&) const = default;
};
// A tab's name drawn at rest (no slide, no lift) at full alpha; x and y are relative to the tab's box.
struct NameEntry {
  NameKey key;
  Placed name;
  uint64_t used = 0;
};
const size_t kKeptNames = 32;
std::vector<NameEntry> keptNames;
uint64_t nameUse = 0;

struct NameContext {
  const PanelLayout* l;
  TabBox box;
  const std::wstring* name;
  uint32_t color;
};

void DrawName(DrawSurface& layer, const void* context) {
  const NameContext& c = *static_cast<const NameContext*>(context);
  PaintTabName(layer, *c.l, c.box, *c.name, c.color, 255);
}

// Tab i's name in box b at full alpha, in a layer at a whole-pixel origin round the box.
bool RenderName(const PanelLayout& l, const TabBox& b, const std::wstring& name, uint32_t color, Placed* out) {
  const int margin = Px(l.m, 4);
  out->x = static_cast<int>(std::floor(b.x)) - margin;
  out->y = static_cast<int>(std::floor(b.y)) - margin;
  const int w = static_cast<int>(std::ceil(b.x + b.w)) + margin - out->x;
  const int h = static_cast<int>(std::ceil(b.y + b.h)) + margin - out->y;
  NameContext c{&l, b, &name, color};
  return RenderLayer(out->x, out->y, w, h, DrawName, &c, &out->layer);
}

// Tab i's name at rest, kept; null when GDI+ fails.
const NameEntry* RestingName(const PanelLayout& l, int i, uint32_t color) {
  NameKey key{DrawerTabs[i].name, color, l.m.Dpi, l.m.StripWidth, l.m.TabHeight};
  for (NameEntry& e : keptNames) {
    if (e.key == key) {
      e.used = ++nameUse;
      return &e;
    }
  }
  // At rest the box lies on whole pixels, so the name drawn there is the name drawn anywhere at rest.
  TabBox b = TabBoxOf(l, i, 0);
  b.y = static_cast<float>(TabTop(l.m, l.H, l.tabCount, i));
  NameEntry fresh;
  if (!RenderName(l, b, key.name, color, &fresh.name)) return nullptr;
  fresh.name.x -= static_cast<int>(b.x);
  fresh.name.y -= static_cast<int>(b.y);
  fresh.key = std::move(key);
  fresh.used = ++nameUse;
  return KeepEntry(keptNames, kKeptNames, std::move(fresh));
}

uint32_t PixelAt(const Placed& p, int x, int y) {
  x -= p.x;
  y -= p.y;
  if (x < 0 || y < 0 || x >= p.layer.width || y >= p.layer.height) return 0;
  return p.layer.pixels[static_cast<size_t>(y) * p.layer.width + x];
}

// True when `moved` is `rest` moved right by `shift` pixels, pixel for pixel.
bool IsShifted(const Placed& rest, const Placed& moved, int shift) {
  const int left = std::min(moved.x, rest.x + shift);
  const int right = std::max(moved.x + moved.layer.width, rest.x + shift + rest.layer.width);
  const int top = std::min(moved.y, rest.y), bottom = std::max(moved.y + moved.layer.height, rest.y + rest.layer.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (PixelAt(moved, x, y) != PixelAt(rest, x - shift, y)) return false;
    }
  }
  return true;
}

// Text lands on whole pixels: a name drawn at the frame's slide is the name at rest moved by a whole
// shift, the same for every name in the strip's font, as they share the box and the line height.
// The shift is found by drawing one name at the slide; false when no whole shift gives it.
bool FindNameShift(const PanelLayout& l, int i, const NameEntry& rest, float slide, int* shift) {
  TabBox b = TabBoxOf(l, i, slide);
  Placed moved;
  if (!RenderName(l, b, rest.key.name, rest.key.color, &moved)) return false;
  Placed atRest = rest.name;
  atRest.x += static_cast<int>(TabBoxOf(l, i, 0).x);
  atRest.y += static_cast<int>(b.y);
  const int low = static_cast<int>(std::floor(slide)) - 1, high = static_cast<int>(std::ceil(slide)) + 1;
  for (int k = low; k <= high; ++k) {
    if (IsShifted(atRest, moved, k)) {
      *shift = k;
      return true;
    }
  }
  return false;
}

struct ShadowContext {
  RectF box;
};

void DrawShadow(DrawSurface& layer, const void* context) {
  FillSoftShadowBezier(layer, static_cast<const ShadowContext*>(context)->box);
}

}  // namespace

bool ComposeMovingStrip(DrawSurface& surface, const PanelLayout& l, double strip, double drawer) {
  if (!surface.bits || PointerState.TabDragActive) return false;
  const PanelMetricsRecord& m = l.m;
  const float slide = static_cast<float>(Px(m, 20) * (1 - strip));
  const int n = std::min(static_cast<int>(DrawerTabs.size()), l.tabCount);
  // The shadow of an unlifted tab 0; tab i's is the same rows lower by TabTop(i) - TabTop(0).
  TabBox first = TabBoxOf(l, 0, slide);
  first.y = static_cast<float>(TabTop(m, l.H, l.tabCount, 0));
  Placed shadow;
  const int margin = 12 + Px(m, 4);
  shadow.x = static_cast<int>(std::floor(first.x)) - margin;
  shadow.y = static_cast<int>(first.y) - margin;
  ShadowContext sc{RectF(first.x, first.y, first.w, first.h)};
  if (n > 0 && !RenderLayer(shadow.x, shadow.y, static_cast<int>(std::ceil(first.x + first.w)) + margin - shadow.x,
                            m.TabHeight + 2 * margin, DrawShadow, &sc, &shadow.layer)) {
    return false;
  }
  const uint32_t base = BlendColor(0xFFFFFF, WallpaperTint, 42), dark = BlendColor(base, 0, 5);
  bool shiftTried = false, shiftFound = false;
  int shift = 0;
  for (int i = 0; i < n; ++i) {
    const DrawerTab& tab = DrawerTabs[i];
    bool hovered = HoverState.hoveredTab == i, current = i == CurrentTab && drawer > 0.5;
    if (hovered || current) {
      PaintTab(surface, l, i, slide, strip, drawer, base, dark);
      continue;
    }
    TabBox b = TabBoxOf(l, i, slide);
    BlendLayer(surface, shadow.layer, shadow.x, shadow.y + static_cast<int>(b.y - first.y), 255);
    PaintTabFace(surface, l, b, tab.accent, false, false, strip, base, dark);
    const uint32_t text = TabTextColor(tab.accent, false);
    const NameEntry* rest = RestingName(l, i, text);
    if (rest && !shiftTried) {
      shiftTried = true;
      shiftFound = FindNameShift(l, i, *rest, slide, &shift);
    }
    if (rest && shiftFound) {
      BlendLayer(surface, rest->name.layer, static_cast<int>(TabBoxOf(l, i, 0).x) + rest->name.x + shift,
                 static_cast<int>(b.y) + rest->name.y, Alpha(255, strip));
    } else {
      PaintTabName(surface, l, b, tab.name, text, Alpha(255, strip));
    }
    PaintTabBadge(surface, l, b, tab.items.size(), text, false, strip);
  }
  PaintAddButton(surface, l, slide, strip);
  return true;
}

void ClearMovingStripCache() { keptNames.clear(); }
