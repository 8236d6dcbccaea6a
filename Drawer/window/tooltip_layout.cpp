/*
 * Works out the tooltip's widest text and its position with plain integer arithmetic, touching no
 * window. PlaceTooltipBeside starts from PlaceTooltip's position and changes one coordinate only
 * if that would cover the rectangle to avoid.
 */
#include "Drawer/window/tooltip_layout.h"

#include <algorithm>

#include "Drawer/window/panel_metrics.h"

int TooltipUsableWidth(int workWidth, int dpi) {
  int w = std::min(ScaleLength(420, dpi), workWidth - ScaleLength(8, dpi) - 2 * ScaleLength(8, dpi));
  return std::max(w, ScaleLength(80, dpi));
}

void PlaceTooltip(const LayoutRect& work, int px, int py, int width, int height, int dpi, int* x, int* y) {
  int edge = ScaleLength(4, dpi);
  int left = px + ScaleLength(14, dpi);
  if (left + width > work.right - edge) left = work.right - edge - width;
  // This clamp comes last so that a tooltip too wide for the work area keeps its left edge in
  // view.
  left = std::max(left, work.left + edge);
  int top = py + ScaleLength(22, dpi);
  // With unscaled lengths, a pointer at 1000, height 50 and bottom 1040 give top 1022; 1072 passes
  // 1036, so the tooltip flips above the pointer, to 944.
  if (top + height > work.bottom - edge) top = py - height - ScaleLength(6, dpi);
  top = std::max(top, work.top + edge);
  *x = left;
  *y = top;
}

bool PlaceTooltipBeside(const LayoutRect& work, const LayoutRect& avoid, int px, int py, int width, int height,
                        int dpi, int* x, int* y) {
  PlaceTooltip(work, px, py, width, height, dpi, x, y);
  auto covers = [&](int left, int top) {
    return left < avoid.right && left + width > avoid.left && top < avoid.bottom && top + height > avoid.top;
  };
  if (avoid.IsEmpty() || !covers(*x, *y)) return true;
  const int edge = ScaleLength(4, dpi), gap = ScaleLength(6, dpi);
  const int above = avoid.top - gap - height, below = avoid.bottom + gap, left = avoid.left - gap - width;
  if (above >= work.top + edge) {
    *y = above;
  } else if (below + height <= work.bottom - edge) {
    *y = below;
  } else if (left >= work.left + edge) {
    *x = left;
  } else {
    return false;
  }
  return true;
}
