// RenderPanel frame time with 8 tabs at 96 and 192 dpi, against the 16 ms animation tick.
#include <windows.h>

#include <cstdio>

#include "common/gdiplus_include.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_window.h"

namespace {

double MsPerFrame(int frames) {
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  for (int i = 0; i < frames; ++i) {
    HoverState.hoveredTab = i % 8;  // a different tab lifted every frame, as while the pointer moves
    RenderPanel();
  }
  QueryPerformanceCounter(&b);
  return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart) / frames;
}

}  // namespace

int wmain() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"CaskelRenderBench";
  RegisterClassW(&wc);
  MainWindow = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, wc.lpszClassName,
                               L"bench", WS_POPUP, 0, 0, 40, 200, nullptr, nullptr, wc.hInstance, nullptr);
  for (int i = 0; i < 8; ++i) {
    DrawerTab tab;
    tab.name = i == 0 ? L"Inbox" : CategoryNames[i - 1];
    tab.category = i - 1;
    tab.accent = DefaultAccent(i);
    tab.items.resize(static_cast<size_t>(i * 700 + 3));
    DrawerTabs.push_back(tab);
  }
  PanelAnimation.StripReveal = 1;
  PanelAnimation.StripTarget = 1;
  const int frames = 60;
  for (int dpi : {96, 192}) {
    ApplyDpiMetrics(dpi);
    PanelPlacement = PanelPlacementRecord();
    PanelAnimation.StripTarget = 0;
    PanelAnimation.StripReveal = 0;
    PlacePanelWindow();  // this DPI's size, free to shrink
    PanelAnimation.StripReveal = 1;
    PanelAnimation.StripTarget = 1;
    MsPerFrame(3);
    double ms = MsPerFrame(frames);
    RECT r;
    GetWindowRect(MainWindow, &r);
    printf("RenderPanel 8 tabs, strip shown, %d dpi (%ldx%ld): %.2f ms/frame, %.3f of the 16 ms tick\n", dpi,
           r.right - r.left, r.bottom - r.top, ms, ms / 16.0);
  }
  DestroyWindow(MainWindow);
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
