// The sliding strip's shadows, faces, badges and "+" kept as drawn at a frame's slide and fade. Each
// is drawn at the very position the frame shows it (the slide's fraction of a pixel included), so a
// kept part is the drawing itself; a face or a badge is one drawing kept as its straight colours,
// which land on the pixels GDI+ gives.
#include "Drawer/window/moving_strip_parts.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Drawer/core/drawer_state.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/strip_geometry.h"

namespace {

// Where a part is drawn and what its size and shape follow from.
struct BoxKey {
  float x = 0, y = 0, w = 0, h = 0;
  int dpi = 0;
  bool operator==(const BoxKey&) const = default;
};
BoxKey BoxKeyOf(const PanelLayout& l, const TabBox& b) { return {b.x, b.y, b.w, b.h, l.m.Dpi}; }

// The whole-pixel rectangle round box b, `margin` wider on every side.
struct Around {
  int x, y, w, h;
};
Around AroundBox(const TabBox& b, int margin) {
  Around a;
  a.x = static_cast<int>(std::floor(b.x)) - margin;
  a.y = static_cast<int>(std::floor(b.y)) - margin;
  a.w = static_cast<int>(std::ceil(b.x + b.w)) + margin - a.x;
  a.h = static_cast<int>(std::ceil(b.y + b.h)) + margin - a.y;
  return a;
}

struct ShadowKey {
  BoxKey box;
  uint32_t color = 0;
  bool operator==(const ShadowKey&) const = default;
};
// One a frame: the steps of a reveal and a hide, at two DPIs.
PartSet<ShadowKey, PlacedLayer> shadows{20};

struct FaceKey {
  BoxKey box;
  uint32_t accent = 0, base = 0, dark = 0;
  double strip = 0;
  bool operator==(const FaceKey&) const = default;
};
// The steps of a reveal and of a hide for nine tabs.
PartSet<FaceKey, StraightLayer> faces{96};

struct BadgeKey {
  BoxKey box;
  size_t count = 0;
  uint32_t color = 0;
  double strip = 0;
  bool operator==(const BadgeKey&) const = default;
};
PartSet<BadgeKey, StraightLayer> badges{96};

struct ButtonKey {
  BoxKey box;
  bool hovered = false;
  uint32_t tint = 0, light = 0, shadow = 0;
  double strip = 0;
  bool operator==(const ButtonKey&) const = default;
};
PartSet<ButtonKey, PlacedLayer> buttons{20};

struct PartContext {
  const PanelLayout* l;
  TabBox b;
  uint32_t color, base, dark;
  size_t count;
  float slide;
  double strip;
};

}  // namespace

bool RenderAroundBox(const TabBox& b, int margin, void (*draw)(DrawSurface&, const void*), const void* context,
                     PlacedLayer* out) {
  const Around a = AroundBox(b, margin);
  out->x = a.x;
  out->y = a.y;
  return RenderLayer(a.x, a.y, a.w, a.h, draw, context, &out->layer);
}

const PlacedLayer* MovingTabShadow(const PanelLayout& l, const TabBox& b) {
  const PartContext c{&l, b, 0, 0, 0, 0, 0, 0};
  return KeptOrDrawn(shadows, ShadowKey{BoxKeyOf(l, b), ShadowColor()}, [&](PlacedLayer* out) {
    return RenderAroundBox(b, 12 + Px(l.m, 4), [](DrawSurface& s, const void* p) {
      const TabBox& b = static_cast<const PartContext*>(p)->b;
      FillSoftShadowBezier(s, Gdiplus::RectF(b.x, b.y, b.w, b.h));
    }, &c, out);
  });
}

const StraightLayer* MovingTabFace(const PanelLayout& l, const TabBox& b, uint32_t accent, double strip,
                                   uint32_t base, uint32_t dark) {
  const PartContext c{&l, b, accent, base, dark, 0, 0, strip};
  return KeptOrDrawn(faces, FaceKey{BoxKeyOf(l, b), accent, base, dark, strip}, [&](StraightLayer* out) {
    // The right corners flare out by their radius above and below the box.
    const Around a = AroundBox(b, Px(l.m, 4) + 2);
    return RenderStraightLayer(a.x, a.y, a.w, a.h, [](DrawSurface& s, const void* p) {
      const PartContext& c = *static_cast<const PartContext*>(p);
      PaintTabFace(s, *c.l, c.b, c.color, false, false, c.strip, c.base, c.dark);
    }, &c, out);
  });
}

const StraightLayer* MovingTabBadge(const PanelLayout& l, const TabBox& b, size_t count, uint32_t color, double strip) {
  if (count == 0) return nullptr;
  const PartContext c{&l, b, color, 0, 0, count, 0, strip};
  return KeptOrDrawn(badges, BadgeKey{BoxKeyOf(l, b), count, color, strip}, [&](StraightLayer* out) {
    const Around a = AroundBox(b, Px(l.m, 6));
    return RenderSolidLayer(a.x, a.y, a.w, a.h, ToArgb(color, 255), [](DrawSurface& s, const void* p) {
      const PartContext& c = *static_cast<const PartContext*>(p);
      PaintTabBadge(s, *c.l, c.b, c.count, c.color, false, c.strip);
    }, &c, out);
  });
}

const PlacedLayer* MovingAddButton(const PanelLayout& l, float slide, double strip) {
  const TabBox b = AddButtonBox(l, slide);
  const ButtonKey key{BoxKeyOf(l, b), HoverState.hoveredTab == -2, WallpaperTint, LightenAccent(), ShadowColor(), strip};
  const PartContext c{&l, b, 0, 0, 0, 0, slide, strip};
  return KeptOrDrawn(buttons, key, [&](PlacedLayer* out) {
    // Its shadow reaches furthest of the strip's parts.
    return RenderAroundBox(b, 18 + Px(l.m, 4), [](DrawSurface& s, const void* p) {
      const PartContext& c = *static_cast<const PartContext*>(p);
      PaintAddButton(s, *c.l, c.slide, c.strip);
    }, &c, out);
  });
}

void ClearMovingStripParts() {
  shadows.kept.clear();
  faces.kept.clear();
  badges.kept.clear();
  buttons.kept.clear();
}
