/*
 * Tests a window-relative point against the stay zones. Points outside the window fail first, so
 * the 10 px margins never reach beyond its edges.
 */
#include "Drawer/window/leave_zones.h"

bool PointInStayZones(const StayZones& z, int x, int y) {
  if (x < 0 || y < 0 || x >= z.width || y >= z.height) return false;
  const PanelMetricsRecord& m = z.m;
  bool inStrip = x >= z.width - m.StripWidth - Px(m, 6) && y >= z.stripTop - Px(m, 10) &&
                 y <= z.stripTop + m.AddButtonHeight + z.tabs * (m.TabHeight + m.TabGap) + Px(m, 10);
  bool inPanel = z.panelOpen && y >= z.panelTop - Px(m, 10) && y <= z.panelTop + z.panelHeight + Px(m, 10);
  return inStrip || inPanel || z.peek.Contains(x, y);
}
