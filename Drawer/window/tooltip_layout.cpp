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
  left = std::max(left, work.left + edge);
  int top = py + ScaleLength(22, dpi);
  if (top + height > work.bottom - edge) top = py - height - ScaleLength(6, dpi);
  top = std::max(top, work.top + edge);
  *x = left;
  *y = top;
}
