// A click on a folder row to the painted listing of that folder (listing, filter and the first frame
// presented), for folders of 1,000 and 50,000 entries, against the 16 ms tick and a bare
// FindFirstFileW/FindNextFileW walk of the same folder.
//   browse_bench.exe ROOT   ROOT\1000 and ROOT\50000 hold that many entries (bench/run.sh makes them)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "Drawer/core/app_main.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/search/query_match.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/text_cache.h"
#include "bench/bench_panel.h"
#include "common/gdiplus_include.h"

namespace {

const double kTick = 16.0;

int RowOf(const std::wstring& path) {
  for (size_t i = 0; i < DisplayRows.size(); ++i) {
    if (DisplayRows[i] == path) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: browse_bench ROOT\n");
    return 2;
  }
  std::wstring root = argv[1];
  ULONG_PTR token = StartGdiplus();
  CreatePanelWindow(L"CaskelBrowseBench", DefWindowProcW);
  ViewWriteTime = GetLastWriteTimeCached;
  DrawerTabs = {{L"Inbox", DefaultAccent(0), -1, {}}};
  ApplyDpiMetrics(96);
  CurrentTab = 0;
  PanelAnimation.StripReveal = PanelAnimation.StripTarget = 1;
  PanelAnimation.DrawerReveal = PanelAnimation.DrawerTarget = 1;
  PlacePanelWindow();
  PanelAnimation.PanelTop = TabTop(0);
  PanelAnimation.PanelHeight = PanelHeightFor(PanelPlacement.H, 0);

  std::printf("%8s %10s %10s %10s %9s %9s\n", "entries", "shown", "bare ms", "click ms", "/ tick", "/ bare");
  for (int count : {1000, 50000}) {
    std::wstring folder = root + L"\\" + std::to_wstring(count);
    double bare = 1e30, click = 1e30;
    size_t entries = 0, shown = 0;
    for (int round = 0; round < 5; ++round) {
      BrowseTo(root, false);
      int row = RowOf(folder);
      if (row < 0) {
        std::fprintf(stderr, "no row for the folder\n");
        return 1;
      }
      double t0 = NowMs();
      entries = BareWalk(folder);
      double t1 = NowMs();
      ActivateBrowseItem(row);  // what the double click on the row's name runs
      double t2 = NowMs();
      shown = DisplayRows.size();
      if (t1 - t0 < bare) bare = t1 - t0;
      if (t2 - t1 < click) click = t2 - t1;
    }
    std::printf("%8zu %10zu %10.2f %10.2f %9.2f %9.2f\n", entries - 2, shown, bare, click, click / kTick, click / bare);
    // Where the click's time goes: the listing, the filter into the display rows, the painted frame.
    double list = 1e30, filter = 1e30, paint = 1e30;
    for (int round = 0; round < 3; ++round) {
      double t0 = NowMs();
      ListLocation(folder, BrowseListing);
      double t1 = NowMs();
      ApplyListFilter();
      double t2 = NowMs();
      RenderPanel();
      double t3 = NowMs();
      list = std::min(list, t1 - t0);
      filter = std::min(filter, t2 - t1);
      paint = std::min(paint, t3 - t2);
    }
    std::printf("%8s listing %.2f ms, filter %.2f ms, frame %.2f ms\n", "", list, filter, paint);
    std::fflush(stdout);
  }
  EndPanelBench(token);
  return 0;
}
