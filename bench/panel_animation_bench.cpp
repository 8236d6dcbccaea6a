// The full open animation of the drawer window (strip reveal with nothing kept, then drawer 0 opening,
// then the strip hidden at once and revealed as the program reveals it after its idle warm-up) driven
// by its own 16 ms timer through the real window procedure, at 96 and 192 dpi: frames presented, the
// worst frame and the whole run against the tick, and each frame's work in pixels, which holds where
// the timings swing with the machine's load.
#include <windows.h>

#include <cstdio>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/window/drawer_wndproc.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "bench/bench_panel.h"
#include "common/gdiplus_include.h"

namespace {

const char* const kSplitNames[] = {"before", "base", "strip", "shell", "header", "chips", "rows", "peek", "after"};
const int kSplits = 9;
const int kStripSplit = 2;
const int kShellSplit = 3;

struct Run {
  int frames = 0;
  double worst = 0, total = 0;
  double each[64] = {};
  double strip[64] = {};  // each frame's strip stage
  double shell[64] = {};  // and its shell stage
  double worstSplit[kSplits] = {};  // the worst frame by paint stage; "after" holds the present
  double firstSplit[kSplits] = {};
  PaintWorkRecord work[64];  // each frame's
};

// Paint stage laps of the frame being dispatched.
double lap = 0;
double split[kSplits] = {};
void StageDone(int stage) {
  double now = NowMs();
  split[stage + 1] += now - lap;
  lap = now;
}
void BeginSplit(double now) {
  for (double& t : split) t = 0;
  lap = now;
}
void EndSplit(double now) { split[kSplits - 1] += now - lap; }

// Dispatches messages until the animation timer stops; each timer message presents one frame.
Run Animate(void (*start)()) {
  Run run;
  double begin = NowMs();
  PaintStageDone = StageDone;
  double t0 = NowMs();
  BeginSplit(t0);
  PaintWork = PaintWorkRecord();
  start();
  EndSplit(NowMs());
  run.work[0] = PaintWork;
  run.frames = 1;
  run.worst = run.each[0] = NowMs() - t0;
  for (int k = 0; k < kSplits; ++k) run.worstSplit[k] = run.firstSplit[k] = split[k];
  run.strip[0] = split[kStripSplit];
  run.shell[0] = split[kShellSplit];
  MSG msg;
  while (PanelAnimation.AnimationTimerOn && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    bool frame = msg.message == WM_TIMER && msg.wParam == TIMER_ANIMATE;
    if (frame) PaintWork = PaintWorkRecord();
    double a = NowMs();
    BeginSplit(a);
    DispatchMessageW(&msg);
    if (frame) {
      EndSplit(NowMs());
      double d = NowMs() - a;
      if (run.frames < 64) {
        run.each[run.frames] = d;
        run.strip[run.frames] = split[kStripSplit];
        run.shell[run.frames] = split[kShellSplit];
        run.work[run.frames] = PaintWork;
      }
      ++run.frames;
      if (d > run.worst) {
        run.worst = d;
        for (int k = 0; k < kSplits; ++k) run.worstSplit[k] = split[k];
      }
    }
  }
  PaintStageDone = nullptr;
  run.total = NowMs() - begin;
  return run;
}

void Reveal() {
  PanelAnimation.StripTarget = 1;
  AnimateTick();
}

void Open() { OpenDrawer(0); }

void Reset() {
  PanelAnimation = PanelAnimationRecord();
  CurrentTab = -1;
  PanelPlacement = PanelPlacementRecord();
  PlacePanelWindow();
  RenderPanel();  // the resting frame, as start-up and a DPI change leave it
}

void PrintSplit(const char* which, const double* stages) {
  printf("   %s by stage (ms):", which);
  for (int k = 0; k < kSplits; ++k) {
    if (stages[k] >= 0.005) printf(" %s %.2f", kSplitNames[k], stages[k]);
  }
  printf("\n");
}

void Print(const char* what, int dpi, const Run& r, int ideal) {
  printf("%s at %d dpi: %d frames (%d ticks ideal), worst frame %.2f ms = %.3f of the 16 ms tick, "
         "run %.0f ms = %.2f of %d ms\n",
         what, dpi, r.frames, ideal, r.worst, r.worst / 16.0, r.total, r.total / (ideal * 16.0), ideal * 16);
  printf("   frames (ms):");
  for (int i = 0; i < r.frames && i < 64; ++i) printf(" %.1f", r.each[i]);
  printf("\n   strip stage (ms):");
  for (int i = 0; i < r.frames && i < 64; ++i) printf(" %.2f", r.strip[i]);
  printf("\n");
  if (r.shell[0] > 0) {
    printf("   shell stage (ms):");
    for (int i = 0; i < r.frames && i < 64; ++i) printf(" %.2f", r.shell[i]);
    printf("\n");
  }
  // Thousands of pixels: through GDI+ bitmaps (their count) / blended by the pixel loops / presented.
  printf("   work (kpx GDI+ (bitmaps) / blended / presented):");
  for (int i = 0; i < r.frames && i < 64; ++i) {
    const PaintWorkRecord& w = r.work[i];
    printf(" %lld(%lld)/%lld/%lld", static_cast<long long>((w.gdiplusPixels + 500) / 1000),
           static_cast<long long>(w.gdiplusDraws), static_cast<long long>((w.blendedPixels + 500) / 1000),
           static_cast<long long>((w.presentedPixels + 500) / 1000));
  }
  printf("\n");
  PrintSplit("worst frame", r.worstSplit);
  PrintSplit("first frame", r.firstSplit);
}

}  // namespace

int wmain() {
  ULONG_PTR token = StartGdiplus();
  CreatePanelWindow(L"CaskelAnimationBench", DrawerWndProc);
  for (int i = 0; i < 8; ++i) {
    DrawerTab tab;
    tab.name = i == 0 ? L"Inbox" : CategoryNames[i - 1];
    tab.category = i - 1;
    tab.accent = DefaultAccent(static_cast<size_t>(i));
    DrawerTabs.push_back(tab);
  }
  ShowWindow(MainWindow, SW_SHOWNOACTIVATE);
  for (int dpi : {96, 192}) {
    ApplyDpiMetrics(dpi);
    Reset();
    Run cold = Animate(Reveal);
    Print("strip reveal with nothing kept", dpi, cold, 7);
    Run open = Animate(Open);
    Print("drawer open", dpi, open, 15);
    // As the program reveals it: start-up and a DPI change warm the reveal once the loop is idle.
    ClearTabStripCache();
    Reset();
    WarmStripReveal();
    Run reveal = Animate(Reveal);
    Print("strip reveal", dpi, reveal, 7);
  }
  EndPanelBench(token);
  return 0;
}
