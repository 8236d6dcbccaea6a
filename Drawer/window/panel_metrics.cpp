/*
 * Scales the panel's 96-dpi lengths to a given dpi.
 */
#include "Drawer/window/panel_metrics.h"

#include <cstdint>

PanelMetricsRecord PanelMetrics;

int ScaleLength(int v, int dpi) {
  int64_t p = static_cast<int64_t>(v) * dpi;
  // Negative values are rounded through their magnitude, since division cuts toward zero: 10 at
  // 120 dpi is 12.5 and gives 13, and -10 gives -13.
  int64_t q = p >= 0 ? (p + 48) / 96 : -((-p + 48) / 96);
  return static_cast<int>(q);
}

PanelMetricsRecord ComputePanelMetrics(int dpi) {
  if (dpi < 1) dpi = 96;
  // The defaults of a fresh record are the 96-dpi values, so repeated dpi changes don't pile up
  // rounding.
  const PanelMetricsRecord base;
  PanelMetricsRecord m;
  m.Dpi = dpi;
  m.StripWidth = ScaleLength(base.StripWidth, dpi);
  m.TabHeight = ScaleLength(base.TabHeight, dpi);
  m.TabGap = ScaleLength(base.TabGap, dpi);
  m.StripMargin = ScaleLength(base.StripMargin, dpi);
  m.BodyWidth = ScaleLength(base.BodyWidth, dpi);
  m.RowHeight = ScaleLength(base.RowHeight, dpi);
  m.HeaderHeight = ScaleLength(base.HeaderHeight, dpi);
  m.AddButtonHeight = ScaleLength(base.AddButtonHeight, dpi);
  m.ChipStripHeight = ScaleLength(base.ChipStripHeight, dpi);
  m.SubHeaderHeight = ScaleLength(base.SubHeaderHeight, dpi);
  return m;
}
