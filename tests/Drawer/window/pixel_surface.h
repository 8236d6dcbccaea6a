// A drawing surface over a test's own premultiplied pixels, with the panel frame's GDI+ settings.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Drawer/window/drawing_kit.h"

// Runs `paint` over `bits` (width × height) through a GDI+ Graphics on them; the surface has the
// pixels for plain loops too unless `gdiplusOnly`. Returns the surface's last status.
inline Gdiplus::GpStatus PaintOverPixels(std::vector<uint32_t>& bits, int width, int height, bool gdiplusOnly,
                                         const std::function<void(DrawSurface&)>& paint) {
  using namespace Gdiplus;
  using namespace Gdiplus::DllExports;
  GpBitmap* bitmap = nullptr;
  EXPECT_EQ(Ok, GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                          reinterpret_cast<BYTE*>(bits.data()), &bitmap));
  DrawSurface surface;
  EXPECT_EQ(Ok, GdipGetImageGraphicsContext(bitmap, &surface.graphics));
  GdipSetSmoothingMode(surface.graphics, SmoothingModeAntiAlias);
  GdipSetTextRenderingHint(surface.graphics, TextRenderingHintAntiAliasGridFit);
  GdipSetInterpolationMode(surface.graphics, InterpolationModeHighQualityBicubic);
  surface.width = width;
  surface.height = height;
  if (!gdiplusOnly) surface.bits = bits.data();
  ResetPixelClip(surface);
  paint(surface);
  GdipFlush(surface.graphics, FlushIntentionSync);
  GdipDeleteGraphics(surface.graphics);
  GdipDisposeImage(bitmap);
  return surface.lastStatus;
}
