// The vertical tab strip drawn: tabs with their names and count badges, the drop marker and the "+"
// button.
#include <algorithm>
#include <string>
#include <vector>

#include "Drawer/core/drawer_state.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/tab_strip_parts.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/ui_fonts.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Scales a full-strength alpha by the strip's progress and drops the fraction: 235 at 0.5 gives
// 117.
int Alpha(int a, double eased) { return static_cast<int>(a * eased); }

// Fills the tab outline with one flat colour. Where GDI+ gives no path nothing is drawn; otherwise
// the path is owned here and freed after the fill.
void FillTabShape(DrawSurface& surface, const TabBox& b, float rl, float rr, uint32_t argb) {
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  RecordStatus(surface, AddBezierRoundRect(path, b.x, b.y, b.w, b.h, rl, rr));
  FillPathArgb(surface, path, argb);
  GdipDeletePath(path);
}

// Shows where the dragged tab would land, in that tab's accent. It takes no slide, so its ends
// stay at the resting position even when the strip is partly shown.
void PaintDropMarker(DrawSurface& surface, const PanelLayout& l, double strip) {
  const PanelMetricsRecord& m = l.m;
  if (!PointerState.TabDragActive || PointerState.DropOutside || PointerState.DropSlot < 0) return;
  int pressed = PointerState.PressedTab;
  uint32_t color = pressed >= 0 && pressed < l.tabCount ? DrawerTabs[pressed].accent : LightenAccent();
  float y = static_cast<float>(TabTop(m, l.H, l.tabCount, PointerState.DropSlot) - m.TabGap / 2);
  GpPen* pen = nullptr;
  GpStatus status = GdipCreatePen1(ToArgb(color, Alpha(235, strip)), static_cast<REAL>(Px(m, 3)), UnitPixel, &pen);
  if (status == Ok) {
    status = GdipDrawLine(surface.graphics, pen, static_cast<REAL>(l.W - m.StripWidth + Px(m, 3)), y,
                          static_cast<REAL>(l.W - Px(m, 6)), y);
  }
  RecordStatus(surface, status);
  if (pen) GdipDeletePen(pen);
}

}  // namespace

// The hovered tab's box is raised here, so its shadow, face, name and badge all rise together.
// Code that needs the unlifted place, such as the kept names, must set y from TabTop itself. The
// slide moves the box right and leaves its size alone.
TabBox TabBoxOf(const PanelLayout& l, int i, float slide) {
  const PanelMetricsRecord& m = l.m;
  TabBox b;
  b.x = static_cast<float>(l.W - m.StripWidth + Px(m, 9)) + slide;
  b.y = static_cast<float>(TabTop(m, l.H, l.tabCount, i) - (HoverState.hoveredTab == i ? Px(m, 2) : 0));
  b.w = static_cast<float>(m.StripWidth - Px(m, 15));
  b.h = static_cast<float>(m.TabHeight);
  return b;
}

// The soft shadow takes no alpha from `strip`, so it looks the same at any fade; only the current
// tab's glow fades.
void PaintTabUnder(DrawSurface& surface, const PanelLayout& l, const TabBox& b, uint32_t accent, bool current,
                   double strip) {
  if (!current) {
    FillSoftShadowBezier(surface, RectF(b.x, b.y, b.w, b.h));
    return;
  }
  const float rl = static_cast<float>(Px(l.m, 3)), rr = static_cast<float>(Px(l.m, 4));
  // Four shapes, largest first, growing by 7.2, 5.4, 3.6 and 1.8 px. Each is faint, but they
  // overlap, so the glow is strongest next to the tab, where all four lie.
  for (int k = 4; k >= 1; --k) {
    float g = 1.8f * k;
    TabBox glow = {b.x - g, b.y - g, b.w + 2 * g, b.h + 2 * g};
    FillTabShape(surface, glow, rl + g, rr, ToArgb(accent, Alpha(9, strip)));
  }
}

// Current wins over hovered in tint, opacity and outline; a plain tab gets no outline. One path
// serves both the gradient fill and the outline, so it is freed only at the end.
void PaintTabFace(DrawSurface& surface, const PanelLayout& l, const TabBox& b, uint32_t A, bool current, bool hovered,
                  double strip, uint32_t base, uint32_t dark) {
  const PanelMetricsRecord& m = l.m;
  const float rl = static_cast<float>(Px(m, 3)), rr = static_cast<float>(Px(m, 4));
  int pct = current ? 26 : (hovered ? 16 : 9);
  int alpha = current ? Alpha(214, strip) : Alpha(186, strip);
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  RecordStatus(surface, AddBezierRoundRect(path, b.x, b.y, b.w, b.h, rl, rr));
  GpLineGradient* gradient = nullptr;
  PointF top(b.x, b.y), bottom(b.x, b.y + b.h);
  GpStatus status = GdipCreateLineBrush(&top, &bottom, ToArgb(BlendColor(base, A, pct), alpha),
                                        ToArgb(BlendColor(dark, A, pct), alpha), WrapModeTile, &gradient);
  if (status == Ok) status = GdipFillPath(surface.graphics, gradient, path);
  RecordStatus(surface, status);
  if (gradient) GdipDeleteBrush(gradient);
  if (current) {
    DrawPathArgb(surface, path, ToArgb(BlendColor(A, 0xFFFFFF, 38), Alpha(245, strip)), static_cast<float>(Px(m, 2)));
  } else if (hovered) {
    DrawPathArgb(surface, path, ToArgb(BlendColor(A, 0xFFFFFF, 42), Alpha(140, strip)), static_cast<float>(Px(m, 1)));
  }
  GdipDeletePath(path);
}

uint32_t TabTextColor(uint32_t accent, bool current) { return BlendColor(accent, 0, current ? 38 : 48); }

// Compares the name with every other tab's, one pair at a time, and keeps the longest prefix
// needed: "Music" beside "Museum" and "Mail" needs 4 and 2, so 4. Renaming or adding one tab can
// therefore change how another is cut. An index out of range gives 1.
size_t TabLeastCut(int i) {
  const size_t n = DrawerTabs.size();
  if (i < 0 || static_cast<size_t>(i) >= n) return 1;
  const std::wstring& name = DrawerTabs[static_cast<size_t>(i)].name;
  size_t least = 1;
  for (size_t j = 0; j < n; ++j) {
    if (j != static_cast<size_t>(i)) least = std::max(least, DistinctPrefixLengths({name, DrawerTabs[j].name})[0]);
  }
  return least;
}

// The fonts measured here must be those PaintTabName and TabNameCut use, or a name laid out as
// fitting would not fit when drawn.
TabLabels TabLabelsOf(DrawSurface& surface, const PanelLayout& l, const TabBox& b, const std::wstring& name,
                      size_t least, size_t count) {
  return LayOutTabLabels(
      l.m, b.h, name, least, count > 0, [&](const std::wstring& t) { return MeasureTextWidth(surface, t, UiFonts.Bold13); },
      [&](const std::wstring& t) { return MeasureTextWidth(surface, t, UiFonts.Regular11); });
}

// Repeats the painter's layout without a surface, from the panel's placed height, so the answer is
// available outside painting. An index out of range counts as not cut.
bool TabNameCut(int i) {
  if (i < 0 || static_cast<size_t>(i) >= DrawerTabs.size()) return false;
  const DrawerTab& tab = DrawerTabs[static_cast<size_t>(i)];
  const PanelMetricsRecord m = StripMetrics(PanelPlacement.H);
  return LayOutTabLabels(
             m, static_cast<float>(m.TabHeight), tab.name, TabLeastCut(i), !tab.items.empty(),
             [](const std::wstring& t) { return MeasureTextWidth(t, UiFonts.Bold13); },
             [](const std::wstring& t) { return MeasureTextWidth(t, UiFonts.Regular11); })
      .cut;
}

void PaintTabName(DrawSurface& surface, const TabBox& b, const TabLabels& labels, uint32_t color, int alpha) {
  // The name reads bottom to top, cut to its box with "…".
  const float room = labels.room;
  Gdiplus::GpFont* font = labels.small ? UiFonts.Regular11 : UiFonts.Bold13;
  RectF measured = MeasureTextLine(surface, labels.name, font);
  GpGraphics* g = surface.graphics;
  GraphicsState saved = 0;
  RecordStatus(surface, GdipSaveGraphics(g, &saved));
  // Both transforms are prepended, so text is turned about its own centre first and then moved to
  // the name's centre. A point 10 px along the line ends 10 px above that centre, and `room`
  // therefore runs along the tab's height.
  RecordStatus(surface, GdipTranslateWorldTransform(g, b.x + b.w / 2, b.y + labels.centre, MatrixOrderPrepend));
  RecordStatus(surface, GdipRotateWorldTransform(g, -90.0f, MatrixOrderPrepend));
  DrawTextLine(surface, labels.name, font, color, alpha,
               RectF(-room / 2, -measured.Height / 2, room, measured.Height), StringAlignmentCenter,
               StringTrimmingEllipsisWord);
  // Without this, whatever is drawn next on the surface would be turned and moved as well.
  RecordStatus(surface, GdipRestoreGraphics(g, saved));
}

void PaintTabBadge(DrawSurface& surface, const PanelLayout& l, const TabBox& b, size_t count, uint32_t color,
                   bool current, double strip) {
  if (count == 0) return;
  const PanelMetricsRecord& m = l.m;
  // Clamped before narrowing: a plain cast would wrap a count of 4294967296 to 0.
  uint32_t n = count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(count);
  DrawTextLine(surface, FormatCountBadge(n), UiFonts.Regular10, color, current ? Alpha(210, strip) : Alpha(175, strip),
               RectF(b.x, b.y + b.h - Px(m, 22), b.w, static_cast<REAL>(Px(m, 15))), StringAlignmentCenter,
               StringTrimmingNone);
}

// Paints back to front: shadow or glow, face, name, badge. The tab counts as current only once the
// drawer is more than half in. `i` must be a valid index into DrawerTabs, as it is not checked
// here.
void PaintTab(DrawSurface& surface, const PanelLayout& l, int i, float slide, double strip, double drawer,
              uint32_t base, uint32_t dark) {
  const DrawerTab& tab = DrawerTabs[i];
  bool hovered = HoverState.hoveredTab == i;
  bool current = i == CurrentTab && drawer > 0.5;
  TabBox b = TabBoxOf(l, i, slide);
  PaintTabUnder(surface, l, b, tab.accent, current, strip);
  PaintTabFace(surface, l, b, tab.accent, current, hovered, strip, base, dark);
  uint32_t text = TabTextColor(tab.accent, current);
  const TabLabels labels = TabLabelsOf(surface, l, b, tab.name, TabLeastCut(i), tab.items.size());
  PaintTabName(surface, b, labels, text, Alpha(255, strip));
  // The layout may have given the badge's room to the name, so a tab with items can still go
  // without one.
  if (labels.badge) PaintTabBadge(surface, l, b, tab.items.size(), text, current, strip);
}

// Stands at the position after the last tab, with a tab's left edge and width but its own height.
TabBox AddButtonBox(const PanelLayout& l, float slide) {
  const PanelMetricsRecord& m = l.m;
  return {static_cast<REAL>(l.W - m.StripWidth + Px(m, 9)) + slide,
          static_cast<REAL>(TabTop(m, l.H, l.tabCount, l.tabCount)), static_cast<REAL>(m.StripWidth - Px(m, 15)),
          static_cast<REAL>(m.AddButtonHeight)};
}

void PaintAddButton(DrawSurface& surface, const PanelLayout& l, float slide, double strip) {
  const PanelMetricsRecord& m = l.m;
  // A hovered index of -2 stands for this button, apart from the tabs' own indices from 0 up.
  bool hovered = HoverState.hoveredTab == -2;
  const TabBox box = AddButtonBox(l, slide);
  RectF rect(box.x, box.y, box.w, box.h);
  float radius = static_cast<float>(Px(m, 3));
  FillSoftShadow(surface, rect, radius, 7);
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) == Ok) {
    RecordStatus(surface, AddArcRoundRect(path, rect, radius));
    FillPathArgb(surface, path,
                 ToArgb(BlendColor(0xFFFFFF, WallpaperTint, 34), hovered ? Alpha(236, strip) : Alpha(182, strip)));
    uint32_t outline = hovered ? ToArgb(LightenAccent(), Alpha(70, strip)) : ToArgb(0, Alpha(16, strip));
    DrawPathArgb(surface, path, outline, static_cast<float>(Px(m, 1)));
    GdipDeletePath(path);
  }
  // Drawn outside the path check, so the sign appears even when its background could not be made.
  DrawTextLine(surface, L"+", UiFonts.Bold14, hovered ? 0x26201E : 0x877D78, Alpha(255, strip), rect,
               StringAlignmentCenter, StringTrimmingEllipsisWord);
}

void DrawStrip(DrawSurface& surface, const PanelLayout& l, double strip, double drawer) {
  // Runs from 20 scaled px when hidden to 0 when fully shown: at 0.25 and no scaling, 15 px to the
  // right.
  float slide = static_cast<float>(Px(l.m, 20) * (1 - strip));
  uint32_t base = BlendColor(0xFFFFFF, WallpaperTint, 42);
  uint32_t dark = BlendColor(base, 0, 5);
  int n = static_cast<int>(DrawerTabs.size());
  // Bounded by both counts, as the layout may hold a different number of tabs than DrawerTabs.
  // Tabs go top to bottom, each over the one before; the kept slices rely on that order.
  for (int i = 0; i < n && i < l.tabCount; ++i) PaintTab(surface, l, i, slide, strip, drawer, base, dark);
  // After the tabs, so that no tab or shadow covers the marker.
  PaintDropMarker(surface, l, strip);
  PaintAddButton(surface, l, slide, strip);
}
