/*
 * Makes a 32-bit DIB section and reports each failure alike, with a null bitmap and null bits.
 */
#include "common/dib.h"

HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits) {
  *bits = nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
  if (dib && !*bits) {
    DeleteObject(dib);
    dib = nullptr;
  }
  if (!dib) *bits = nullptr;
  return dib;
}
