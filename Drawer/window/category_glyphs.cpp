// The small line glyphs of the file categories and the This PC button.
#include "Drawer/window/category_glyphs.h"

#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_metrics.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// Holds the GDI+ tools and the geometry of one glyph: a square box with its corner at L, T, its
// centre at cx, cy and half its side in s, so a full side is 2 * s. It doesn't own the pen or
// brush; whoever creates them deletes them.
struct GlyphPen {
  DrawSurface* surface;
  GpPen* pen;
  GpSolidFill* brush;
  float L, T, cx, cy, s;

  // Position and size are both in units of s from the box's corner, so Rect(0, 0, 2, 2) outlines
  // the whole box.
  void Rect(float x, float y, float w, float h) {
    RecordStatus(*surface, GdipDrawRectangle(surface->graphics, pen, L + x * s, T + y * s, w * s, h * s));
  }
  // Unlike Rect, this takes finished surface coordinates, so callers add L, T or cx, cy and scale
  // by s themselves.
  void Line(float x0, float y0, float x1, float y1) {
    RecordStatus(*surface, GdipDrawLine(surface->graphics, pen, x0, y0, x1, y1));
  }
  // Mixed units: x and y are the surface coordinates of the bounding square's top-left corner, not
  // its centre, while d is a diameter in units of s.
  void Ellipse(float x, float y, float d) {
    RecordStatus(*surface, GdipFillEllipse(surface->graphics, brush, x, y, d * s, d * s));
  }
  void FillBox(float x, float y, float w, float h) {
    RecordStatus(*surface, GdipFillRectangle(surface->graphics, brush, x, y, w * s, h * s));
  }
  void Triangle(float x0, float y0, float x1, float y1, float x2, float y2) {
    PointF pts[3] = {PointF(x0, y0), PointF(x1, y1), PointF(x2, y2)};
    RecordStatus(*surface, GdipFillPolygon(surface->graphics, brush, pts, 3, FillModeAlternate));
  }
};

}  // namespace

void DrawCategoryGlyph(DrawSurface& surface, int category, const RectF& rect, uint32_t colorref, int alpha) {
  GlyphPen g = {&surface, nullptr, nullptr, 0, 0, 0, 0, 0};
  // The glyph's size comes from the panel metrics alone; rect only supplies the centre. With s =
  // 6, a rect at X = 10 and 20 wide gives cx = 20 and L = 14, for a box 12 wide.
  g.s = static_cast<float>(Px(PanelMetrics, 6));
  g.cx = rect.X + rect.Width / 2;
  g.cy = rect.Y + rect.Height / 2;
  g.L = g.cx - g.s;
  g.T = g.cy - g.s;
  uint32_t argb = ToArgb(colorref, alpha);
  GpStatus status = GdipCreatePen1(argb, 1.25f * Px(PanelMetrics, 1), UnitPixel, &g.pen);
  // Skipped when the pen failed, so status keeps the first error and nothing is drawn unless both
  // tools exist.
  if (status == Ok) status = GdipCreateSolidFill(argb, &g.brush);
  RecordStatus(surface, status);
  if (status == Ok) {
    const float L = g.L, T = g.T, cx = g.cx, cy = g.cy, s = g.s;
    switch (category) {
      case 0:
        g.Rect(0, 0, 2, 2);
        for (float y : {0.55f, 1.1f, 1.65f}) g.Line(L + 0.35f * s, T + y * s, L + 1.65f * s, T + y * s);
        break;
      case 1:
        g.Rect(0, 0, 2, 2);
        g.Ellipse(L + 0.85f * s, T + 0.32f * s, 0.42f);
        g.Triangle(L + 0.18f * s, T + 1.8f * s, L + 0.95f * s, T + 0.95f * s, L + 1.82f * s, T + 1.8f * s);
        break;
      case 2:
        RecordStatus(surface, GdipDrawEllipse(surface.graphics, g.pen, L, T, 2 * s, 2 * s));
        // The x offsets nearly cancel (-0.28 - 0.28 + 0.52 = -0.04), which puts the triangle's
        // centre of mass at the circle's centre.
        g.Triangle(cx - 0.28f * s, cy - 0.45f * s, cx - 0.28f * s, cy + 0.45f * s, cx + 0.52f * s, cy);
        break;
      case 3:
        g.Rect(0, 0, 2, 2);
        g.Line(cx, T, cx, T + 2 * s);
        g.FillBox(cx - 0.24f * s, T + 0.5f * s, 0.48f, 0.22f);
        g.FillBox(cx - 0.24f * s, T + 1.2f * s, 0.48f, 0.22f);
        break;
      case 4:
        g.Rect(0, 0, 2, 2);
        g.Line(L, T + 0.55f * s, L + 2 * s, T + 0.55f * s);
        g.FillBox(L + 0.25f * s, T + 0.18f * s, 0.3f, 0.2f);
        break;
      case 5:
        g.Rect(0, 0.35f, 1.1f, 1.3f);
        // The shaft ends at the same point where the next two lines meet, forming the arrow's
        // head; change all three together.
        g.Line(cx - 0.1f * s, cy + 0.15f * s, cx + 0.85f * s, cy - 0.7f * s);
        g.Line(cx + 0.35f * s, cy - 0.7f * s, cx + 0.85f * s, cy - 0.7f * s);
        g.Line(cx + 0.85f * s, cy - 0.7f * s, cx + 0.85f * s, cy - 0.2f * s);
        break;
      case 6:
        g.Rect(0, 0.25f, 2, 1.5f);
        g.Line(L, T + 0.25f * s, L + 0.9f * s, T + 0.25f * s);
        // Rises to 0.3 * s above T, so this glyph reaches outside the box.
        g.Line(L + 0.9f * s, T + 0.25f * s, L + 1.15f * s, T - 0.3f * s);
        g.Line(L + 1.15f * s, T - 0.3f * s, L + 1.55f * s, T - 0.3f * s);
        break;
      case -1:
        g.FillBox(L, T, 0.78f, 0.78f);
        g.FillBox(cx + 0.16f * s, T, 0.78f, 0.78f);
        g.FillBox(L, cy + 0.16f * s, 0.78f, 0.78f);
        g.FillBox(cx + 0.16f * s, cy + 0.16f * s, 0.78f, 0.78f);
        break;
      default:
        // Subtracting 0.16 * s, half the 0.32 diameter, centres each dot on its point, at -0.75, 0
        // and 0.75 * s from the middle.
        for (int k = -1; k <= 1; ++k) g.Ellipse(cx - 0.16f * s + k * 0.75f * s, cy - 0.16f * s, 0.32f);
        break;
    }
  }
  // Each is tested by itself, as the pen may exist when the brush failed.
  if (g.pen) GdipDeletePen(g.pen);
  if (g.brush) GdipDeleteBrush(g.brush);
}

void DrawBoltGlyph(DrawSurface& surface, const RectF& rect, uint32_t colorref, int alpha) {
  const float s = static_cast<float>(Px(PanelMetrics, 6));
  const float L = rect.X + rect.Width / 2 - s, T = rect.Y + rect.Height / 2 - s;
  // A lightning bolt in the 2 x 2 glyph box: down to the left, a step right, down to the tip.
  const float shape[][2] = {{1.3f, 0}, {0.4f, 1.15f}, {0.95f, 1.15f}, {0.7f, 2}, {1.6f, 0.85f}, {1.05f, 0.85f}};
  PointF pts[6];
  // With s = 6 the tip {0.7, 2} lands at L + 4.2, T + 12.
  for (int i = 0; i < 6; ++i) pts[i] = PointF(L + shape[i][0] * s, T + shape[i][1] * s);
  GpSolidFill* brush = nullptr;
  GpStatus status = GdipCreateSolidFill(ToArgb(colorref, alpha), &brush);
  if (status == Ok) status = GdipFillPolygon(surface.graphics, brush, pts, 6, FillModeAlternate);
  RecordStatus(surface, status);
  if (brush) GdipDeleteBrush(brush);
}
