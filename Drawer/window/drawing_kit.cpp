/*
 * Wraps the flat GDI+ calls the painters share: rounded paths, fills, outlines, soft shadows and
 * single lines of text. The path builders only add figures to a path the caller owns, and the fill
 * and draw helpers create their brush or pen, use it and delete it within the call. Failures do
 * not stop the painting; they are kept in the surface's lastStatus through RecordStatus.
 */
#include "Drawer/window/drawing_kit.h"

#include <algorithm>

#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/strip_geometry.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/text_trim.h"
#include "Drawer/window/ui_fonts.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

float ScaledPx(int v) { return static_cast<float>(Px(PanelMetrics, v)); }

}  // namespace

// Success does not clear an earlier failure, so after a series of calls lastStatus still tells
// that one went wrong.
void RecordStatus(DrawSurface& surface, GpStatus status) {
  if (status != Ok) surface.lastStatus = status;
}

GpStatus AddArcRoundRect(GpPath* path, const RectF& rect, float radius) {
  // The radius is capped at half the shorter side, so opposite corners cannot overlap: a 40 × 20
  // box asked for 15 gets 10.
  float r = std::min({radius, rect.Width / 2, rect.Height / 2});
  GpStatus status = Ok;
  // GDI+ refuses arcs of zero size, so square corners need a plain rectangle.
  if (r <= 0) {
    status = GdipAddPathRectangle(path, rect.X, rect.Y, rect.Width, rect.Height);
    return status;
  }
  float d = 2 * r;
  float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height;
  GdipStartPathFigure(path);
  // The arcs run clockwise from the top left. GDI+ joins each to the end of the one before with a
  // straight line, so the sides need no calls of their own, but the order matters.
  GpStatus s[4] = {GdipAddPathArc(path, x, y, d, d, 180, 90), GdipAddPathArc(path, x + w - d, y, d, d, 270, 90),
                   GdipAddPathArc(path, x + w - d, y + h - d, d, d, 0, 90),
                   GdipAddPathArc(path, x, y + h - d, d, d, 90, 90)};
  for (GpStatus one : s) {
    if (one != Ok) status = one;
  }
  GpStatus closed = GdipClosePathFigure(path);
  return status != Ok ? status : closed;
}

GpStatus AddBezierRoundRect(GpPath* path, float x, float y, float w, float h, float rl, float rr) {
  GpStatus status = GdipStartPathFigure(path);
  // A curve segment uses four points, a straight one only the first two. A failing segment does
  // not stop the rest; the last failure is returned.
  for (const ShapeSegment& seg : TabShapeSegments(x, y, w, h, rl, rr)) {
    GpStatus one = seg.curve ? GdipAddPathBezier(path, seg.p[0].x, seg.p[0].y, seg.p[1].x, seg.p[1].y, seg.p[2].x,
                                                 seg.p[2].y, seg.p[3].x, seg.p[3].y)
                             : GdipAddPathLine(path, seg.p[0].x, seg.p[0].y, seg.p[1].x, seg.p[1].y);
    if (one != Ok) status = one;
  }
  GpStatus closed = GdipClosePathFigure(path);
  return status != Ok ? status : closed;
}

void FillPathArgb(DrawSurface& surface, GpPath* path, uint32_t argb) {
  GpSolidFill* brush = nullptr;
  GpStatus status = GdipCreateSolidFill(argb, &brush);
  if (status == Ok) status = GdipFillPath(surface.graphics, brush, path);
  RecordStatus(surface, status);
  // The brush stays null when its creation failed, and then there is nothing to delete.
  if (brush) GdipDeleteBrush(brush);
}

void DrawPathArgb(DrawSurface& surface, GpPath* path, uint32_t argb, float width) {
  GpPen* pen = nullptr;
  GpStatus status = GdipCreatePen1(argb, width, UnitPixel, &pen);
  if (status == Ok) status = GdipDrawPath(surface.graphics, pen, path);
  RecordStatus(surface, status);
  if (pen) GdipDeletePen(pen);
}

// Six rings are laid over each other from the widest, 14.4 pixels out, to the narrowest at 2.4.
// Near the box all of them overlap, so the shadow is darkest there and fades outward. With alpha
// 30 they get 5, 6, 7, 10, 15 and 30.
void FillSoftShadow(DrawSurface& surface, const RectF& rect, float radius, int alpha) {
  uint32_t color = ShadowColor();
  float drop = ScaledPx(2);
  for (int n = 6; n >= 1; --n) {
    float g = 2.4f * n;
    GpPath* path = nullptr;
    GpStatus status = GdipCreatePath(FillModeAlternate, &path);
    if (status == Ok) {
      RectF outer(rect.X - g, rect.Y - g + drop, rect.Width + 2 * g, rect.Height + 2 * g);
      RecordStatus(surface, AddArcRoundRect(path, outer, radius + g));
      // The box itself is a second figure in the path. With the alternate fill mode, the area
      // covered by both figures stays empty, so the shadow does not darken the box's inside.
      RecordStatus(surface, AddArcRoundRect(path, rect, radius));
      FillPathArgb(surface, path, ToArgb(color, alpha / n));
      GdipDeletePath(path);
    }
    RecordStatus(surface, status);
  }
}

void FillSoftShadowBezier(DrawSurface& surface, const RectF& rect) {
  uint32_t color = ShadowColor();
  float rl = ScaledPx(3), rr = ScaledPx(4);
  for (int n = 5; n >= 1; --n) {
    float g = 2.0f * n;  // unscaled on purpose
    GpPath* path = nullptr;
    GpStatus status = GdipCreatePath(FillModeAlternate, &path);
    if (status == Ok) {
      // Only the left radius grows with the ring; the right one stays the same.
      RecordStatus(surface, AddBezierRoundRect(path, rect.X - g, rect.Y - g, rect.Width + 2 * g, rect.Height + 2 * g,
                                               rl + g, rr));
      RecordStatus(surface, AddBezierRoundRect(path, rect.X, rect.Y, rect.Width, rect.Height, rl, rr));
      // Integer division gives the rings alphas of 1, 2, 2, 4 and 8 from the outside in.
      FillPathArgb(surface, path, ToArgb(color, 8 / n));
      GdipDeletePath(path);
    }
    RecordStatus(surface, status);
  }
}

void DrawTextLine(DrawSurface& surface, const std::wstring& text, GpFont* font, uint32_t colorref, int alpha,
                  const RectF& layout, StringAlignment alignment, StringTrimming trimming) {
  // A line wider than its box gets its "…" here, by measured widths: Wine's GDI+ only cuts it.
  const std::wstring* shown = &text;
  std::wstring trimmed;
  // Relies on the enum order: the character, word and path ellipsis modes are consecutive values.
  bool ellipsis = trimming >= StringTrimmingEllipsisCharacter && trimming <= StringTrimmingEllipsisPath;
  if (ellipsis && font && layout.Width > 0 && MeasureTextWidth(surface, text, font) > layout.Width) {
    trimmed = TrimLineToWidth(text, layout.Width, static_cast<int>(trimming),
                              [&](const std::wstring& t) { return MeasureTextWidth(surface, t, font); });
    // The trimmed string is declared outside this block because it must live until the text is
    // drawn.
    shown = &trimmed;
  }
  GpStringFormat* format = nullptr;
  GpSolidFill* brush = nullptr;
  GpStatus status = GdipCreateStringFormat(StringFormatFlagsNoWrap, LANG_NEUTRAL, &format);
  // Each step runs only if the one before succeeded, so the status recorded below is that of the
  // first failure.
  if (status == Ok) status = GdipSetStringFormatTrimming(format, trimming);
  if (status == Ok) status = GdipSetStringFormatAlign(format, alignment);
  if (status == Ok) status = GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
  if (status == Ok) status = GdipCreateSolidFill(ToArgb(colorref, alpha), &brush);
  if (status == Ok) {
    status = GdipDrawString(surface.graphics, shown->c_str(), static_cast<INT>(shown->size()), font, &layout, format,
                            brush);
  }
  RecordStatus(surface, status);
  if (brush) GdipDeleteBrush(brush);
  if (format) GdipDeleteStringFormat(format);
}

RectF MeasureTextLine(DrawSurface& surface, const std::wstring& text, GpFont* font) {
  RectF box(0, 0, 0, 0);
  // A layout of zero size means no limit to GDI+, so the line is measured at its full length. If a
  // call fails, the returned box is normally still all zeros.
  RectF layout(0, 0, 0, 0);
  GpStringFormat* format = nullptr;
  GpStatus status = GdipCreateStringFormat(StringFormatFlagsNoWrap, LANG_NEUTRAL, &format);
  if (status == Ok) {
    status = GdipMeasureString(surface.graphics, text.c_str(), static_cast<INT>(text.size()), font, &layout, format,
                               &box, nullptr, nullptr);
  }
  RecordStatus(surface, status);
  if (format) GdipDeleteStringFormat(format);
  return box;
}

