// The tab strip while it slides and fades. A plain tab is put together in the order the painter
// draws it: the soft shadow, drawn at the frame's slide and moved by whole rows to every plain tab;
// the face; the name, kept as drawn at rest at full alpha and moved and faded by our own loop; the
// count badge. Shadow, face, badge and the "+" are kept as drawn at the frame's slide and fade
// (Drawer/window/moving_strip_parts.h). The hovered and the current tab are drawn through GDI+.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Drawer/core/drawer_state.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/moving_strip_parts.h"
#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/tab_strip_parts.h"

bool ComposeStripInMotion = true;

namespace {

int Alpha(int a, double eased) { return static_cast<int>(a * eased); }

struct NameKey {
  std::wstring name;
  size_t least = 1;      // the fewest code units a cut keeps
  bool counted = false;  // the name takes the room above a badge
  uint32_t color = 0;
  int dpi = 0, width = 0, height = 0;
  bool operator==(const NameKey&) const = default;
};
// A name drawn at rest (no slide, no lift) at full alpha, x and y relative to the tab's box, and
// whether its tab shows its badge.
struct RestName {
  PlacedLayer name;
  TabLabels labels;  // as laid out for the name, the same at any slide
};
PartSet<NameKey, RestName> keptNames{32};

struct NameContext {
  TabBox box;
  const TabLabels* labels;
  uint32_t color;
};

void DrawName(DrawSurface& layer, const void* context) {
  const NameContext& c = *static_cast<const NameContext*>(context);
  PaintTabName(layer, c.box, *c.labels, c.color, 255);
}

// A tab's laid-out name in box b at full alpha, in a layer at a whole-pixel origin round the box.
bool RenderName(const PanelLayout& l, const TabBox& b, const TabLabels& labels, uint32_t color, PlacedLayer* out) {
  NameContext c{b, &labels, color};
  return RenderAroundBox(b, Px(l.m, 4), DrawName, &c, out);
}

// Tab i's name at rest, kept; null when GDI+ fails.
const RestName* RestingName(DrawSurface& surface, const PanelLayout& l, int i, uint32_t color) {
  const size_t count = DrawerTabs[i].items.size();
  const NameKey key{DrawerTabs[i].name, TabLeastCut(i), count > 0, color, l.m.Dpi, l.m.StripWidth, l.m.TabHeight};
  return KeptOrDrawn(keptNames, key, [&](RestName* out) {
    // At rest the box lies on whole pixels, so the name drawn there is the name drawn anywhere at rest.
    TabBox b = TabBoxOf(l, i, 0);
    b.y = static_cast<float>(TabTop(l.m, l.H, l.tabCount, i));
    const TabLabels labels = TabLabelsOf(surface, l, b, key.name, key.least, count);
    if (!RenderName(l, b, labels, color, &out->name)) return false;
    out->name.x -= static_cast<int>(b.x);
    out->name.y -= static_cast<int>(b.y);
    out->labels = labels;
    return true;
  });
}

uint32_t PixelAt(const PlacedLayer& p, int x, int y) {
  x -= p.x;
  y -= p.y;
  if (x < 0 || y < 0 || x >= p.layer.width || y >= p.layer.height) return 0;
  return p.layer.pixels[static_cast<size_t>(y) * p.layer.width + x];
}

// True when `moved` is `rest` moved right by `shift` pixels, pixel for pixel.
bool IsShifted(const PlacedLayer& rest, const PlacedLayer& moved, int shift) {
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

// The shift follows from where the box lies at the slide and at rest, and from the font.
struct ShiftKey {
  float x = 0, restX = 0;
  int dpi = 0, width = 0, height = 0;
  bool operator==(const ShiftKey&) const = default;
};
struct NameShift {
  bool found = false;  // false: no whole shift gives the name at the slide
  int shift = 0;
};
PartSet<ShiftKey, NameShift> nameShifts{20};

bool Blank(const PixelLayer& layer) {
  return std::all_of(layer.pixels.begin(), layer.pixels.end(), [](uint32_t p) { return p == 0; });
}

// Text lands on whole pixels: a name drawn at the frame's slide is the name at rest moved by a whole
// shift, the same for every name in the strip's font, as they share the box and the line height.
// The shift is found by drawing tab i's name at the slide, and kept; null when GDI+ fails or the name
// shows nothing to find it by.
const NameShift* NameShiftAt(const PanelLayout& l, int i, const RestName& kept, uint32_t color, float slide) {
  const PlacedLayer& rest = kept.name;
  const TabBox b = TabBoxOf(l, i, slide);
  const ShiftKey key{b.x, TabBoxOf(l, i, 0).x, l.m.Dpi, l.m.StripWidth, l.m.TabHeight};
  return KeptOrDrawn(nameShifts, key, [&](NameShift* out) {
    PlacedLayer moved;
    if (Blank(rest.layer) || !RenderName(l, b, kept.labels, color, &moved)) {
      return false;
    }
    PlacedLayer atRest = rest;
    atRest.x += static_cast<int>(key.restX);
    atRest.y += static_cast<int>(b.y);
    const int low = static_cast<int>(std::floor(slide)) - 1, high = static_cast<int>(std::ceil(slide)) + 1;
    for (int k = low; k <= high && !out->found; ++k) {
      out->found = IsShifted(atRest, moved, k);
      out->shift = k;
    }
    return true;
  });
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
  const PlacedLayer* shadow = n > 0 ? MovingTabShadow(l, first) : nullptr;
  if (n > 0 && !shadow) return false;
  const uint32_t base = BlendColor(0xFFFFFF, WallpaperTint, 42), dark = BlendColor(base, 0, 5);
  const NameShift* shift = nullptr;
  for (int i = 0; i < n; ++i) {
    const DrawerTab& tab = DrawerTabs[i];
    bool hovered = HoverState.hoveredTab == i, current = i == CurrentTab && drawer > 0.5;
    if (hovered || current) {
      PaintTab(surface, l, i, slide, strip, drawer, base, dark);
      continue;
    }
    TabBox b = TabBoxOf(l, i, slide);
    BlendLayer(surface, shadow->layer, shadow->x, shadow->y + static_cast<int>(b.y - first.y), 255);
    if (const StraightLayer* face = MovingTabFace(l, b, tab.accent, strip, base, dark)) {
      BlendStraightLayer(surface, *face, 0, 0);
    } else {
      PaintTabFace(surface, l, b, tab.accent, false, false, strip, base, dark);
    }
    const uint32_t text = TabTextColor(tab.accent, false);
    const RestName* kept = RestingName(surface, l, i, text);
    if (kept && !shift) shift = NameShiftAt(l, i, *kept, text, slide);
    const TabLabels labels =
        kept ? kept->labels : TabLabelsOf(surface, l, b, tab.name, TabLeastCut(i), tab.items.size());
    if (kept && shift && shift->found) {
      BlendLayer(surface, kept->name.layer, static_cast<int>(TabBoxOf(l, i, 0).x) + kept->name.x + shift->shift,
                 static_cast<int>(b.y) + kept->name.y, Alpha(255, strip));
    } else {
      PaintTabName(surface, b, labels, text, Alpha(255, strip));
    }
    if (!labels.badge) continue;
    if (const StraightLayer* badge = MovingTabBadge(l, b, tab.items.size(), text, strip)) {
      BlendStraightLayer(surface, *badge, 0, 0);
    } else {
      PaintTabBadge(surface, l, b, tab.items.size(), text, false, strip);
    }
  }
  if (const PlacedLayer* button = MovingAddButton(l, slide, strip)) {
    BlendLayer(surface, button->layer, button->x, button->y, 255);
  } else {
    PaintAddButton(surface, l, slide, strip);
  }
  return true;
}

void ClearMovingStripCache() {
  keptNames.kept.clear();
  nameShifts.kept.clear();
  ClearMovingStripParts();
}
