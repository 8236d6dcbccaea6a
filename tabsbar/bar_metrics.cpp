/*
 * Holds the bar's number and colour arithmetic as pure functions, so settings can be brought into
 * range and colours derived without a window. Out-of-range input is pulled to the nearest bound
 * and not rejected.
 */
#include "tabsbar/bar_metrics.h"

int ScaleSp(int value, float scale) {
  // 28 at scale 1.25 gives 35.5 and so 35. The cast truncates towards zero, so -3 at scale 1 gives
  // -2.
  double v = static_cast<double>(value) * scale + 0.5;
  if (!(v > -kBarPixelLimit)) return -kBarPixelLimit;  // also NaN
  if (v > kBarPixelLimit) return kBarPixelLimit;
  return static_cast<int>(v);
}

float ScaleFromLogPixels(int logPixelsY, float current) {
  // A failed query, zero or less, keeps the current scale, which still passes the clamp below.
  float scale = logPixelsY > 0 ? logPixelsY / 96.0f : current;
  if (scale < 0.5f) scale = 0.5f;
  if (scale > 4.0f) scale = 4.0f;
  return scale;
}

int ClampBarTabHeight(uint32_t stored) {
  if (stored > 64) stored = 64;
  if (stored < 20) stored = 20;
  return static_cast<int>(stored);
}

int ClampRevealEdge(int value) { return value < 1 ? 1 : (value > 12 ? 12 : value); }

namespace {
int ClampStored(uint32_t stored, uint32_t low, uint32_t high) {
  return static_cast<int>(stored < low ? low : (stored > high ? high : stored));
}
}  // namespace

int ClampTabWidthSetting(uint32_t stored) { return ClampStored(stored, 80, 640); }
int ClampPadSetting(uint32_t stored) { return ClampStored(stored, 0, 64); }
int ClampHotGrowSetting(uint32_t stored) { return ClampStored(stored, 0, 64); }

// A grey of 128 weighs 128000 and is light; 127 weighs 127000 and is dark.
bool IsLightBarColor(BarColor c) { return WeightedLuma(c) > 127999; }

ThemeColors ThemeColorsFor(BarColor barColor) {
  if (IsLightBarColor(barColor)) return {0x1B1B1B, 0x616161, 0xD6CECA, 0x605A5A};
  return {0xF5F5F5, 0xCEC8C8, 0x544C48, 0xC4BEBE};
}

BarColor BlendBarColor(BarColor a, BarColor b, int p) {
  // Truncating both terms can lose one step even for equal colours: 255 with 255 at 82 gives 209 +
  // 45 = 254.
  auto mix = [p](int x, int y) { return x * p / 100 + y * (100 - p) / 100; };
  return MakeColor(mix(ColorR(a), ColorR(b)), mix(ColorG(a), ColorG(b)), mix(ColorB(a), ColorB(b)));
}
