/*
 * Computes a fixed-size strip, fills it pixel by pixel and presents it as a layered window.
 * RenderPanel refreshes the shared panelRect through PlacePanelWindow first, then takes both the
 * bitmap's size and the window's position from it; the window itself moves only in
 * UpdateLayeredWindow.
 */
#include "Drawer/window/panel_window.h"

#include <cstdint>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"

// Stand-ins until the real panel lands: a plain strip at the right edge of the work area.
namespace {
const int kStripWidth = 12;
const int kStripHeight = 200;
RECT panelRect;
}  // namespace

void UpdateDpiMetrics() { WindowDpi = 96; }

void PlacePanelWindow() {
  if (!MainWindow) return;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  panelRect.left = work.right - kStripWidth;
  panelRect.right = work.right;
  // Centres the strip vertically: a work area from 0 to 1040 gives a top of 420 and a bottom of
  // 620.
  panelRect.top = work.top + (work.bottom - work.top - kStripHeight) / 2;
  panelRect.bottom = panelRect.top + kStripHeight;
}

void RenderPanel() {
  if (!MainWindow) return;
  PlacePanelWindow();
  int w = panelRect.right - panelRect.left, h = panelRect.bottom - panelRect.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, so row y starts at y * w.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    // Premultiplied BGRA: a dark strip with the first tab's accent along its inner edge.
    uint32_t accent = DrawerTabs.empty() ? 0xD47800 : DrawerTabs[0].accent;
    // Swaps the outer bytes, as the accent keeps red lowest: 0xD47800 becomes 0x0078D4.
    uint32_t accentBgra = ((accent & 0xFF) << 16) | (accent & 0xFF00) | ((accent >> 16) & 0xFF);
    uint32_t* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) px[y * w + x] = x < 3 ? (0xFF000000u | accentBgra) : 0xF0202020u;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    POINT dst = {panelRect.left, panelRect.top}, src = {0, 0};
    SIZE size = {w, h};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(MainWindow, screen, &dst, &size, dc, &src, 0, &blend, ULW_ALPHA);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(dc, old);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}
