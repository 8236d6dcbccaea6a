// Where the pointer keeps the drawer out: the strip's zone, the open panel's band and the peek card.
#pragma once
#include "Drawer/window/hit_records.h"
#include "Drawer/window/panel_metrics.h"

struct StayZones {
  PanelMetricsRecord m;  // the strip's metrics
  int width = 0, height = 0;  // the window's size
  int stripTop = 0, tabs = 0;
  bool panelOpen = false;  // a valid tab is open and the drawer is more than 0.02 out
  int panelTop = 0, panelHeight = 0;  // rounded
  LayoutRect peek;  // the open peek's card, empty when none
};

// The point (relative to the window's top-left corner) lies inside the window and in the strip zone
// (x >= width - StripWidth - 6 px, from 10 px above the strip to 10 px below its last tab), in the
// panel's band (10 px above and below it, any x) or on the peek card.
bool PointInStayZones(const StayZones& z, int x, int y);
