// Bar settings arithmetic: the N sp rule, clamps, theme colours and colour blending.
#pragma once
#include <cstdint>

using BarColor = uint32_t;  // COLORREF: red in the low byte

// Scaled pixels are held within this bound, so sums of a few bar metrics never overflow an int.
constexpr int kBarPixelLimit = 1 << 28;

// Truncation of value * scale + 0.5, saturated at +-kBarPixelLimit (registry values are not clamped).
int ScaleSp(int value, float scale);
// LOGPIXELSY / 96 (when positive) clamped to 0.5..4.
float ScaleFromLogPixels(int logPixelsY, float current);

// TabH as an unsigned number: at most 64, then at least 20.
int ClampBarTabHeight(uint32_t stored);
int ClampRevealEdge(int value);
// MaxTab and MinTab, Pad and HotGrow as unsigned numbers (a negative value reads as the largest): each held
// to a range in which the tabs keep their labels and the bar its buttons.
int ClampTabWidthSetting(uint32_t stored);
int ClampPadSetting(uint32_t stored);
int ClampHotGrowSetting(uint32_t stored);

struct ThemeColors {
  BarColor text, secondary, line, arrow;
};
bool IsLightBarColor(BarColor c);
ThemeColors ThemeColorsFor(BarColor barColor);

// a*p/100 + b*(100-p)/100 per channel, each term truncated.
BarColor BlendBarColor(BarColor a, BarColor b, int p);

inline int ColorR(BarColor c) { return c & 0xFF; }
inline int ColorG(BarColor c) { return (c >> 8) & 0xFF; }
inline int ColorB(BarColor c) { return (c >> 16) & 0xFF; }
inline BarColor MakeColor(int r, int g, int b) {
  return static_cast<BarColor>(r & 0xFF) | (static_cast<BarColor>(g & 0xFF) << 8) | (static_cast<BarColor>(b & 0xFF) << 16);
}
inline int WeightedLuma(BarColor c) { return 299 * ColorR(c) + 587 * ColorG(c) + 114 * ColorB(c); }
