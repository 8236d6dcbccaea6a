// The program logo of the menus' header: drawn four times larger with GDI, then averaged down.
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/drawer_logo.h"
#include "common/dib.h"

namespace {

// Scales logo units to pixels, rounded to the nearest.
int U(double v, double u) { return static_cast<int>(std::floor(v * u + 0.5)); }

// Draws a bar 24 units wide with corners as wide as the bar, so its ends are round. The caller
// must have selected a null pen, or RoundRect would add an outline.
void Pill(HDC dc, double u, double x, double y, double h, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ old = SelectObject(dc, brush);
  RoundRect(dc, U(x, u), U(y, u), U(x + 24, u), U(y + h, u), U(24, u), U(24, u));
  // A brush still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(brush);
}

}  // namespace

void PaintDrawerLogo(HDC hdc, int x, int y, int size) {
  if (size < 1 || size > 512) return;
  const int big = size * 4;
  void* bits = nullptr;
  HBITMAP dib = CreateTopDownDib(hdc, big, big, &bits);
  if (!dib) return;
  std::vector<uint32_t> small;
  small.resize(static_cast<size_t>(size) * size);
  HDC dc = CreateCompatibleDC(hdc);
  if (dc) {
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    RECT all = {0, 0, big, big};
    // The menu's own color is the background, so the averaged edges blend into the menu.
    HBRUSH menu = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(dc, &all, menu);
    DeleteObject(menu);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // The logo is laid out on a grid of 104 units: at size 26 the large bitmap is 104 pixels wide
    // and u is 1.
    double u = 4.0 * size / 104.0;
    Pill(dc, u, 0, 0, 104, 0x8F6F2F);
    Pill(dc, u, 40, 48, 56, 0x8F6F2F);
    Pill(dc, u, 80, 0, 104, 0xE8A200);
    HBRUSH dot = CreateSolidBrush(0x20A5E7);
    HGDIOBJ oldBrush = SelectObject(dc, dot);
    Ellipse(dc, U(52 - 13, u), U(0, u), U(52 + 13, u), U(26, u));
    SelectObject(dc, oldBrush);
    DeleteObject(dot);
    SelectObject(dc, oldPen);
    // GDI may batch its drawing, so it is flushed before the pixels are read directly from memory.
    GdiFlush();
    const uint32_t* src = static_cast<const uint32_t*>(bits);
    for (int sy = 0; sy < size; ++sy) {
      for (int sx = 0; sx < size; ++sx) {
        uint32_t sum[3] = {0, 0, 0};
        for (int dy = 0; dy < 4; ++dy) {
          for (int dx = 0; dx < 4; ++dx) {
            uint32_t p = src[static_cast<size_t>(sy * 4 + dy) * big + (sx * 4 + dx)];
            sum[0] += p & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += (p >> 16) & 0xFF;
          }
        }
        // Each channel is the mean of a block of 4 x 4 pixels, hence the 16. The channels go back
        // in the order they were read, and the top byte stays 0.
        small[static_cast<size_t>(sy) * size + sx] = (sum[0] / 16) | (sum[1] / 16) << 8 | (sum[2] / 16) << 16;
      }
    }
    // The bitmap has to leave the DC before DeleteObject can free it.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    BITMAPINFO out = {};
    out.bmiHeader.biSize = sizeof(out.bmiHeader);
    out.bmiHeader.biWidth = size;
    out.bmiHeader.biHeight = -size;
    out.bmiHeader.biPlanes = 1;
    out.bmiHeader.biBitCount = 32;
    SetDIBitsToDevice(hdc, x, y, size, size, 0, 0, 0, size, small.data(), &out, DIB_RGB_COLORS);
  }
  DeleteObject(dib);
}
