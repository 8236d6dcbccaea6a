// Colour arithmetic of the drawer's painters. Colours are COLORREF (0x00BBGGRR); an alpha travels
// beside the colour and is joined only when a brush or pen is made.
#pragma once
#include <cstdint>

extern uint32_t WallpaperAccent;  // default 0xA89B94
extern uint32_t WallpaperTint;    // default 0xF4F0EE

// Per channel a + (b − a) × pct / 100, truncated toward zero, low 8 bits kept.
uint32_t BlendColor(uint32_t a, uint32_t b, int pct);

// GDI+ ARGB: alpha << 24 | R << 16 | G << 8 | B.
uint32_t ToArgb(uint32_t colorref, int alpha);

// WallpaperAccent blended 30 % toward white.
uint32_t LightenAccent();

// The colour of both soft shadows: WallpaperAccent blended 34 % toward black.
uint32_t ShadowColor();

// Distance between wallpaper samples along one side: about 24 samples, at least every pixel.
int WallpaperSampleStep(int extent);

// Sets WallpaperAccent to the average of `count` samples and WallpaperTint from it; nothing when count is 0.
void SetAccentFromSums(uint64_t sumR, uint64_t sumG, uint64_t sumB, uint64_t count);
