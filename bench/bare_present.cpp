// The floor of a frame under this system: a bare program presenting a layered window of the panel's
// size (its width at each DPI, the work area's height less 20) with UpdateLayeredWindowIndirect.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "bench/bench_clock.h"
#include "common/dib.h"

namespace {

double PresentMs(HWND window, int W, int H) {
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateTopDownDib(screen, W, H, &bits);
  ReleaseDC(nullptr, screen);
  if (!dc || !bitmap || !bits) return -1;
  HGDIOBJ old = SelectObject(dc, bitmap);
  // A body-like frame: the left part half-transparent white, the rest clear.
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) px[static_cast<size_t>(y) * W + x] = x < W * 7 / 8 ? 0xD0D0D0D0u : 0;
  }
  SIZE size = {W, H};
  POINT source = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO u = {};
  u.cbSize = sizeof(u);
  u.psize = &size;
  u.hdcSrc = dc;
  u.pptSrc = &source;
  u.pblend = &blend;
  u.dwFlags = ULW_ALPHA;
  UpdateLayeredWindowIndirect(window, &u);  // the first one sizes the window's surface
  const int kFrames = 40;
  double a = NowMs();
  for (int i = 0; i < kFrames; ++i) {
    px[static_cast<size_t>(i) * W] ^= 0x01010101u;  // a frame that differs, as each frame of a slide does
    UpdateLayeredWindowIndirect(window, &u);
  }
  double ms = (NowMs() - a) / kFrames;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return ms;
}

}  // namespace

int wmain() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BenchBarePresent";
  RegisterClassW(&wc);
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (int dpi : {96, 192}) {
    int W = MulDiv(330, dpi, 96) + MulDiv(44, dpi, 96);
    int H = work.bottom - work.top - 20;
    if (H < 220) H = 220;
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE,
                                  wc.lpszClassName, L"bare", WS_POPUP, work.right - W, work.top + 10, W, H, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    double ms = PresentMs(window, W, H);
    printf("bare present at %d dpi: %.2f ms (%dx%d, %.3f of the 16 ms tick)\n", dpi, ms, W, H, ms / 16.0);
    DestroyWindow(window);
  }
  return 0;
}
