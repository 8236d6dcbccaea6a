/*
 * Mixes and packs the painters' colours one 8-bit channel at a time. SetAccentFromSums replaces
 * the shared accent and its tint together; LightenAccent and ShadowColor compute from the accent
 * at each call, so they follow a new one by themselves.
 */
#include "Drawer/window/color_rules.h"

uint32_t WallpaperAccent = 0xA89B94;
uint32_t WallpaperTint = 0xF4F0EE;

uint32_t BlendColor(uint32_t a, uint32_t b, int pct) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    // Multiplying before dividing keeps small shares: 0x94 toward 0xFF at 30 % is 148 + 107 × 30 /
    // 100 = 148 + 32 = 180.
    int c = ca + (cb - ca) * pct / 100;
    out |= (static_cast<uint32_t>(c) & 0xFF) << shift;
  }
  return out;
}

uint32_t ToArgb(uint32_t colorref, int alpha) {
  uint32_t r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
  return (static_cast<uint32_t>(alpha) & 0xFF) << 24 | r << 16 | g << 8 | b;
}

uint32_t LightenAccent() { return BlendColor(WallpaperAccent, 0xFFFFFF, 30); }

uint32_t ShadowColor() { return BlendColor(WallpaperAccent, 0, 34); }

int WallpaperSampleStep(int extent) { return extent / 24 > 1 ? extent / 24 : 1; }

void SetAccentFromSums(uint64_t sumR, uint64_t sumG, uint64_t sumB, uint64_t count) {
  if (count == 0) return;
  uint32_t r = static_cast<uint32_t>(sumR / count) & 0xFF, g = static_cast<uint32_t>(sumG / count) & 0xFF,
           b = static_cast<uint32_t>(sumB / count) & 0xFF;
  WallpaperAccent = r | g << 8 | b << 16;
  WallpaperTint = BlendColor(WallpaperAccent, 0xFFFFFF, 82);
}
