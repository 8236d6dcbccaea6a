// The tab strip at rest, kept: whole-strip variants as the pointer lifts one tab after another, each
// put together from slices that a change to one tab redraws two of.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/tab_strip_parts.h"

namespace {

// The strip at rest (fully shown), kept as drawn while its inputs stay; a few variants, as the
// pointer lifts one tab after another.
// What every part of the strip is drawn with.
struct StripFrame {
  int W = 0, H = 0, tabCount = 0, dpi = 0;
  uint32_t base = 0, shadow = 0, light = 0, tint = 0;
  bool operator==(const StripFrame&) const = default;
};
struct StripKey {
  std::vector<std::wstring> names;
  std::vector<uint64_t> counts;  // count << 32 | accent
  int hovered = 0, current = 0;
  StripFrame frame;
  bool drag = false, outside = false;
  int slot = 0, pressed = 0;
  bool operator==(const StripKey&) const = default;
};
struct StripEntry {
  StripKey key;
  PixelLayer layer;
  LayerReplay replay;
  int x = 0;
  uint64_t used = 0;
};
const size_t kKeptStrips = 10;
std::vector<StripEntry> keptStrips;
uint64_t stripUse = 0;

struct StripContext {
  const PanelLayout* l;
  double strip, drawer;
};

StripFrame StripFrameOf(const PanelLayout& l) {
  StripFrame f;
  f.W = l.W;
  f.H = l.H;
  f.tabCount = l.tabCount;
  f.dpi = l.m.Dpi;
  f.base = BlendColor(0xFFFFFF, WallpaperTint, 42);
  f.shadow = ShadowColor();
  f.light = LightenAccent();
  f.tint = WallpaperTint;
  return f;
}

void DrawStripLayer(DrawSurface& layer, const void* context) {
  const StripContext& c = *static_cast<const StripContext*>(context);
  DrawStrip(layer, *c.l, c.strip, c.drawer);
}

StripKey RestingStripKey(const PanelLayout& l, double drawer) {
  StripKey key;
  int n = std::min(static_cast<int>(DrawerTabs.size()), l.tabCount);
  for (int i = 0; i < n; ++i) {
    key.names.push_back(DrawerTabs[i].name);
    key.counts.push_back(static_cast<uint64_t>(DrawerTabs[i].items.size()) << 32 | DrawerTabs[i].accent);
  }
  key.hovered = HoverState.hoveredTab;
  key.current = drawer > 0.5 ? CurrentTab : -1;
  key.frame = StripFrameOf(l);
  key.drag = PointerState.TabDragActive;
  key.outside = PointerState.DropOutside;
  key.slot = PointerState.DropSlot;
  key.pressed = PointerState.PressedTab;
  return key;
}

// A slice of the strip at rest: tab i drawn over tab i - 1 (the "+" button when i is the tab count)
// on the rows tab i reaches. Laid in order, each over the last, the slices give every pixel the last
// slice that reaches it, which holds every tab that reaches it: the strip as drawn whole. A change
// to one tab draws the two slices it is in, not every tab.
struct TabLook {
  std::wstring name;
  uint64_t count = 0;
  uint32_t accent = 0;
  bool shown = false, hovered = false, current = false;
  bool operator==(const TabLook&) const = default;
};
struct SliceKey {
  int index = 0;
  TabLook above, own;
  StripFrame frame;
  bool operator==(const SliceKey&) const = default;
};
struct SliceEntry {
  SliceKey key;
  PixelLayer layer;
  int y = 0;
  uint64_t used = 0;
};
const size_t kKeptSlices = 64;
std::vector<SliceEntry> keptSlices;

struct SliceContext {
  const PanelLayout* l;
  int index;
  double drawer;
};

TabLook LookOf(const PanelLayout& l, int i, double drawer) {
  TabLook look;
  if (i < 0) return look;
  look.shown = true;
  if (i >= l.tabCount) {
    look.hovered = HoverState.hoveredTab == -2;
    return look;
  }
  look.name = DrawerTabs[i].name;
  look.count = DrawerTabs[i].items.size();
  look.accent = DrawerTabs[i].accent;
  look.hovered = HoverState.hoveredTab == i;
  look.current = drawer > 0.5 && CurrentTab == i;
  return look;
}

// Rows above and below a tab that its lift, glow and shadow reach (the "+" button's shadow reaches
// furthest).
int SliceMargin(const PanelMetricsRecord& m) { return 18 + Px(m, 4); }

void DrawSlice(DrawSurface& layer, const void* context) {
  const SliceContext& c = *static_cast<const SliceContext*>(context);
  uint32_t base = BlendColor(0xFFFFFF, WallpaperTint, 42), dark = BlendColor(base, 0, 5);
  if (c.index > 0) PaintTab(layer, *c.l, c.index - 1, 0, 1, c.drawer, base, dark);
  if (c.index < c.l->tabCount) {
    PaintTab(layer, *c.l, c.index, 0, 1, c.drawer, base, dark);
  } else {
    PaintAddButton(layer, *c.l, 0, 1);
  }
}

SliceKey KeyOfSlice(const PanelLayout& l, int i, double drawer) {
  SliceKey key;
  key.index = i;
  key.above = LookOf(l, i - 1, drawer);
  key.own = LookOf(l, i, drawer);
  key.frame = StripFrameOf(l);
  return key;
}

uint64_t sliceUse = 0;

SliceEntry* FindSlice(const SliceKey& key) {
  for (SliceEntry& e : keptSlices) {
    if (e.key == key) {
      e.used = ++sliceUse;
      return &e;
    }
  }
  return nullptr;
}

SliceEntry* StoreSlice(SliceEntry&& fresh) {
  fresh.used = ++sliceUse;
  return KeepEntry(keptSlices, kKeptSlices, std::move(fresh));
}

// The entry KeepEntry will replace next when the cache is full, moved out for its storage (an empty
// entry otherwise); the one left in its place matches no key until it is replaced.
template <typename Entry>
Entry TakeReplaced(std::vector<Entry>& kept, size_t limit) {
  Entry taken;
  if (Entry* old = NextToReplace(kept, limit)) {
    taken = std::move(*old);
    *old = Entry();
    old->used = taken.used;
  }
  return taken;
}

// A slice entry for key, placed where slice i lies, its layer not drawn yet (in the storage of the
// slice it will replace).
SliceEntry PlacedSlice(const PanelLayout& l, int i, const SliceKey& key, int* height) {
  SliceEntry e;
  e.layer.pixels = std::move(TakeReplaced(keptSlices, kKeptSlices).layer.pixels);
  e.key = key;
  int margin = SliceMargin(l.m);
  e.y = TabTop(l.m, l.H, l.tabCount, i) - margin;
  *height = (i < l.tabCount ? l.m.TabHeight : l.m.AddButtonHeight) + 2 * margin;
  return e;
}

// Copies the rows two layers of one width share, `from` having its top row at fromTop and `to` at toTop.
void CopySharedRows(const PixelLayer& from, int fromTop, PixelLayer* to, int toTop) {
  const int top = std::max(fromTop, toTop), bottom = std::min(fromTop + from.height, toTop + to->height);
  const size_t w = static_cast<size_t>(to->width);
  for (int row = top; row < bottom; ++row) {
    std::copy_n(from.pixels.data() + static_cast<size_t>(row - fromTop) * w, w,
                to->pixels.data() + static_cast<size_t>(row - toTop) * w);
  }
}

// Keeps the slices of the resting strip `whole` (its column, from the top of the window) not kept yet.
void CutSlices(const PanelLayout& l, double drawer, const PixelLayer& whole) {
  int n = std::min(static_cast<int>(DrawerTabs.size()), l.tabCount);
  for (int i = 0; i <= n; ++i) {
    SliceKey key = KeyOfSlice(l, i, drawer);
    if (FindSlice(key)) continue;
    int h = 0;
    SliceEntry fresh = PlacedSlice(l, i, key, &h);
    fresh.layer.width = whole.width;
    fresh.layer.height = h;
    fresh.layer.pixels.assign(static_cast<size_t>(whole.width) * h, 0);
    CopySharedRows(whole, 0, &fresh.layer, fresh.y);
    StoreSlice(std::move(fresh));
  }
}

// False while a tab is dragged (the drop marker lies between tabs) or where tabs stand too close
// for a slice to hold its neighbours alone.
bool SlicesServe(const PanelLayout& l) {
  const PanelMetricsRecord& m = l.m;
  int n = std::min(static_cast<int>(DrawerTabs.size()), l.tabCount);
  return !PointerState.TabDragActive && n == l.tabCount && static_cast<size_t>(n) < kKeptSlices / 2 &&
         2 * SliceMargin(m) <= m.TabHeight + 2 * m.TabGap;
}

// The resting strip's column, from its slices. Where most slices are new, the strip is drawn whole
// once and the slices are cut from it: a cut slice differs from a drawn one only where the next
// slice covers it. False where slices do not serve, or when GDI+ fails.
bool ComposeStrip(const PanelLayout& l, double drawer, int x, PixelLayer* out) {
  if (!SlicesServe(l)) return false;
  const int n = l.tabCount;
  const int width = l.W - x;
  std::vector<SliceKey> keys;
  std::vector<const SliceEntry*> slices;
  int missing = 0;
  for (int i = 0; i <= n; ++i) {
    keys.push_back(KeyOfSlice(l, i, drawer));
    slices.push_back(FindSlice(keys.back()));
    missing += slices.back() == nullptr;
  }
  if (missing > 3) {
    StripContext c{&l, 1, drawer};
    if (!RenderLayer(x, 0, width, l.H, DrawStripLayer, &c, out)) return false;
    CutSlices(l, drawer, *out);
    return true;
  }
  out->width = width;
  out->height = l.H;
  out->pixels.assign(static_cast<size_t>(width) * l.H, 0);
  for (int i = 0; i <= n; ++i) {
    const SliceEntry* slice = slices[static_cast<size_t>(i)];
    if (!slice) {
      int h = 0;
      SliceEntry fresh = PlacedSlice(l, i, keys[static_cast<size_t>(i)], &h);
      SliceContext c{&l, i, drawer};
      if (!RenderLayer(x, fresh.y, width, h, DrawSlice, &c, &fresh.layer)) return false;
      slice = StoreSlice(std::move(fresh));
    }
    CopySharedRows(slice->layer, slice->y, out, 0);
  }
  return true;
}

// The column of the resting strip: its left edge leaves room for the shadows, on a whole pixel so the
// kept pixels are those drawn in place.
int StripColumn(const PanelLayout& l) { return l.W - l.m.StripWidth - Px(l.m, 16); }

// The resting strip drawn ahead while the strip slides in, a few tabs per frame, into the layer it
// will be kept in: drawn in steps, the layer ends as one drawn whole.
struct StripAhead {
  StripKey key;
  PixelLayer layer;
  int next = -1;  // the tab to draw next (the tab count: the "+"); -1 when nothing is under way
};
StripAhead stripAhead;

struct AheadContext {
  const PanelLayout* l;
  double drawer;
  int from, to;  // tabs [from, to), and the "+" when `to` passes the last tab
};

void DrawAheadTabs(DrawSurface& layer, const void* context) {
  const AheadContext& c = *static_cast<const AheadContext*>(context);
  uint32_t base = BlendColor(0xFFFFFF, WallpaperTint, 42), dark = BlendColor(base, 0, 5);
  for (int i = c.from; i < c.to && i < c.l->tabCount; ++i) PaintTab(layer, *c.l, i, 0, 1, c.drawer, base, dark);
  if (c.to > c.l->tabCount) PaintAddButton(layer, *c.l, 0, 1);
}

// Draws up to `steps` more tabs of the resting strip for `key`; true once it is whole.
bool DrawStripAhead(const PanelLayout& l, double drawer, const StripKey& key, int steps) {
  int n = std::min(static_cast<int>(DrawerTabs.size()), l.tabCount);
  if (PointerState.TabDragActive || n != l.tabCount) {  // the drop marker lies between the tabs
    stripAhead = StripAhead();
    return false;
  }
  if (stripAhead.next < 0 || !(stripAhead.key == key)) {
    int x = StripColumn(l);
    stripAhead = StripAhead();
    stripAhead.layer.width = l.W - x;
    stripAhead.layer.height = l.H;
    stripAhead.layer.pixels.assign(static_cast<size_t>(stripAhead.layer.width) * l.H, 0);
    stripAhead.key = key;
    stripAhead.next = 0;
  }
  if (stripAhead.next > n) return true;
  int to = std::min(stripAhead.next + steps, n + 1);
  AheadContext c{&l, drawer, stripAhead.next, to};
  if (!DrawIntoLayer(&stripAhead.layer, StripColumn(l), 0, DrawAheadTabs, &c)) {
    stripAhead = StripAhead();
    return false;
  }
  stripAhead.next = to;
  return to > n;
}

// While the strip slides in, from its second step on (the first draws the kept names): two more steps
// of the resting strip it is heading for, unless it is kept.
void DrawRestingStripAhead(const PanelLayout& l, double drawer) {
  if (PanelAnimation.StripReveal <= kStripStep + 1e-9) return;
  StripKey key = RestingStripKey(l, drawer);
  for (const StripEntry& e : keptStrips) {
    if (e.key == key) return;
  }
  DrawStripAhead(l, drawer, key, 2);
}

// While a drawer opens, the strip at rest draws one more slice a frame of the strip it shows once the
// drawer is more than half in (its tab then current), so that change copies kept slices.
void DrawCurrentTabSliceAhead(const PanelLayout& l, double drawer) {
  // From the drawer's second step on: the first step is the opening's costliest.
  if (PanelAnimation.DrawerTarget != 1 || PanelAnimation.DrawerReveal <= kDrawerStep + 1e-9 || drawer > 0.5 ||
      l.currentTab < 0 || !SlicesServe(l)) {
    return;
  }
  StripKey coming = RestingStripKey(l, 1);
  for (const StripEntry& e : keptStrips) {
    if (e.key == coming) return;
  }
  for (int i = 0; i <= l.tabCount; ++i) {
    SliceKey key = KeyOfSlice(l, i, 1);
    if (FindSlice(key)) continue;
    int h = 0;
    SliceEntry fresh = PlacedSlice(l, i, key, &h);
    SliceContext c{&l, i, 1};
    if (RenderLayer(StripColumn(l), fresh.y, l.W - StripColumn(l), h, DrawSlice, &c, &fresh.layer)) {
      StoreSlice(std::move(fresh));
    }
    return;
  }
}

}  // namespace

void ClearTabStripCache() {
  keptStrips.clear();
  keptSlices.clear();
  stripAhead = StripAhead();
  ClearMovingStripCache();
}

void PaintTabStrip(DrawSurface& surface, const PanelLayout& l, double strip, double drawer) {
  if (strip < 1 || !surface.bits) {
    if (!(strip < 1 && ComposeStripInMotion && ComposeMovingStrip(surface, l, strip, drawer))) {
      DrawStrip(surface, l, strip, drawer);
    } else if (PanelAnimation.StripTarget == 1) {
      DrawRestingStripAhead(l, drawer);
    }
    return;
  }
  StripKey key = RestingStripKey(l, drawer);
  StripEntry* hit = nullptr;
  for (StripEntry& e : keptStrips) {
    if (e.key == key) hit = &e;
  }
  if (!hit) {
    int x = StripColumn(l);
    StripEntry fresh;
    // The strip drawn anew goes into the storage of the one it replaces (layers this large live in
    // pages of their own, and fresh pages cost more than drawing into used ones).
    StripEntry old = TakeReplaced(keptStrips, kKeptStrips);
    fresh.layer.pixels = std::move(old.layer.pixels);
    fresh.replay.under = std::move(old.replay.under);
    fresh.replay.over = std::move(old.replay.over);
    StripContext c{&l, strip, drawer};
    if (stripAhead.next >= 0 && stripAhead.key == key && DrawStripAhead(l, drawer, key, l.tabCount + 1)) {
      fresh.layer = std::move(stripAhead.layer);
      stripAhead = StripAhead();
      CutSlices(l, drawer, fresh.layer);
    } else if (!ComposeStrip(l, drawer, x, &fresh.layer) &&
        !RenderLayer(x, 0, l.W - x, l.H, DrawStripLayer, &c, &fresh.layer)) {
      DrawStrip(surface, l, strip, drawer);
      return;
    }
    fresh.key = std::move(key);
    fresh.x = x;
    hit = KeepEntry(keptStrips, kKeptStrips, std::move(fresh));
  }
  hit->used = ++stripUse;
  BlendLayerReplayed(surface, hit->layer, hit->x, 0, &hit->replay);
  DrawCurrentTabSliceAhead(l, drawer);
}
