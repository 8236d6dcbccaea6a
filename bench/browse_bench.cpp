// A click on a folder row to the painted listing of that folder, for folders of 1,000 and 50,000
// entries, against the 16 ms tick and a bare FindFirstFileW/FindNextFileW walk of the same folder.
// Each click starts from the panel at rest at the height of the parent's short listing, so the panel
// grows as it would the first time such a folder is shown; the frames of that growth are timed too.
// Each round clicks a folder of its own, whose names no earlier round drew.
//   browse_bench.exe ROOT [INI]   ROOT\<count>-<round> hold <count> entries for rounds 0..4 of 1,000
//                                 and rounds 0..2 of 50,000 (bench/run.sh makes them); with INI the
//                                 drawer saves its drawers.ini there on each move, as the program does
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "Drawer/core/app_main.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/search/query_match.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/text_cache.h"
#include "bench/bench_panel.h"
#include "common/gdiplus_include.h"

namespace {

const double kTick = 16.0;

// Where a click's time goes, in the order it is spent, up to the frame presented ("present" ends the
// frame and hands it to the window) and after it (saving drawers.ini).
const char* const kSlotNames[] = {"read", "sort", "paths", "filter", "base",  "strip", "shell",
                                  "header", "chips", "rows",  "peek",   "present", "after"};
const int kSlots = 13;
double slots[kSlots];
double mark = 0, painted = 0;  // when the first frame after the click was presented

void Lap(int slot) {
  double now = NowMs();
  slots[slot] += now - mark;
  mark = now;
}
void ListingDone(int stage) { Lap(stage); }
void PaintDone(int stage) {
  if (stage == kStageBase) Lap(3);  // the filter, the row reset and the frame's preparation
  Lap(stage + 4);
  if (stage == kStagePresent && painted == 0) painted = mark;
}

int RowOf(const std::wstring& path) {
  for (size_t i = 0; i < DisplayRows.size(); ++i) {
    if (DisplayRows[i] == path) return static_cast<int>(i);
  }
  return -1;
}

// The panel at rest on the root's listing, at the height that listing asks for. Only the resting
// shell is kept: the shrink just drawn passed the heights the next growth starts with.
void RestOnRoot(const std::wstring& root) {
  PanelAnimation.SessionMaxHeight = 0;
  BrowseTo(root, false);
  for (int i = 0; i < 40 && PanelAnimation.MorphProgress < 1; ++i) AnimateTick();
  ClearBodyShellCache();
  AnimateTick();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: browse_bench ROOT [INI]\n");
    return 2;
  }
  std::wstring root = argv[1];
  ULONG_PTR token = StartGdiplus();
  CreatePanelWindow(L"CaskelBrowseBench", DefWindowProcW);
  ViewWriteTime = GetLastWriteTimeCached;
  DrawerTabs = {{L"Inbox", DefaultAccent(0), -1, {}}};
  double iniMs = 1e30;
  if (const wchar_t* ini = argc > 2 ? argv[2] : nullptr) {
    IniPath = ini;
    for (int i = 0; i < 5; ++i) {
      double a = NowMs();
      SaveDrawersIni();
      iniMs = std::min(iniMs, NowMs() - a);
    }
  }
  ApplyDpiMetrics(96);
  CurrentTab = 0;
  PanelAnimation.StripReveal = PanelAnimation.StripTarget = 1;
  PanelAnimation.DrawerReveal = PanelAnimation.DrawerTarget = 1;
  PlacePanelWindow();
  PanelAnimation.PanelTop = TabTop(0);
  PanelAnimation.PanelHeight = PanelHeightFor(PanelPlacement.H, 0);

  std::printf("%8s %10s %10s %10s %9s %9s %14s\n", "entries", "shown", "bare ms", "click ms", "/ tick", "/ bare",
              "growth frame ms");
  for (int count : {1000, 50000}) {
    double bare = 1e30, click = 1e30, growth = 1e30, split[kSlots] = {};
    size_t entries = 0, shown = 0;
    for (int round = 0; round < (count == 1000 ? 5 : 3); ++round) {
      std::wstring folder = root + L"\\" + std::to_wstring(count) + L"-" + std::to_wstring(round);
      RestOnRoot(root);
      int row = RowOf(folder);
      if (row < 0) {
        std::fprintf(stderr, "no row for the folder\n");
        return 1;
      }
      double t0 = NowMs();
      entries = BareWalk(folder);
      double t1 = NowMs();
      std::fill(slots, slots + kSlots, 0.0);
      ListingStageDone = ListingDone;
      PaintStageDone = PaintDone;
      mark = t1;
      painted = 0;
      ActivateBrowseItem(row);  // what the double click on the row's name runs
      Lap(kSlots - 1);
      double t2 = painted;
      ListingStageDone = nullptr;
      PaintStageDone = nullptr;
      if (t2 == 0) {
        std::fprintf(stderr, "the click presented no frame\n");
        std::printf("%8d failed: the click presented no frame\n", count);
        return 1;
      }
      // The rest of the growth, a frame per tick, as the animation timer runs it.
      double worst = 0;
      for (int i = 0; i < 20 && PanelAnimation.MorphProgress < 1; ++i) {
        double a = NowMs();
        AnimateTick();
        worst = std::max(worst, NowMs() - a);
      }
      shown = DisplayRows.size();
      bare = std::min(bare, t1 - t0);
      growth = std::min(growth, worst);
      if (t2 - t1 < click) {
        click = t2 - t1;
        std::copy(slots, slots + kSlots, split);
      }
    }
    std::printf("%8zu %10zu %10.2f %10.2f %9.2f %9.2f %14.2f\n", entries - 2, shown, bare, click, click / kTick,
                click / bare, growth);
    std::printf("%8s split of that click (ms):", "");
    for (int k = 0; k < kSlots; ++k) {
      if (split[k] >= 0.005) std::printf(" %s %.2f", kSlotNames[k], split[k]);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  if (iniMs < 1e30) std::printf("%8s a save of drawers.ini alone: %.2f ms\n", "", iniMs);
  EndPanelBench(token);
  return 0;
}
