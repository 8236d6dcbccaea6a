// DPI-scaled lengths of the drawer panel. Each 96-dpi constant is scaled on its own.
#pragma once

struct PanelMetricsRecord {
  int Dpi = 96;
  int StripWidth = 44;
  int TabHeight = 88;
  int TabGap = 6;
  int StripMargin = 10;
  int BodyWidth = 330;
  int RowHeight = 32;
  int HeaderHeight = 42;
  int AddButtonHeight = 34;
  int ChipStripHeight = 24;
  int SubHeaderHeight = 26;
};

extern PanelMetricsRecord PanelMetrics;  // written only by UpdateDpiMetrics

// v × dpi / 96 rounded to nearest, halves away from zero (as MulDiv).
int ScaleLength(int v, int dpi);

// Every field scaled from its 96-dpi value; a dpi below 1 counts as 96.
PanelMetricsRecord ComputePanelMetrics(int dpi);

// A 96-dpi length at the metrics' dpi.
inline int Px(const PanelMetricsRecord& m, int v) { return ScaleLength(v, m.Dpi); }
