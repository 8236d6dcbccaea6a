// The scan and split of a drawer folder beside a bare FindFirstFileW/FindNextFileW walk of the same folder.
//   drawer_scan_bench.exe ROOT   ROOT\1000, ROOT\10000 and ROOT\50000 hold that many files (bench/run.sh makes
//                                them outside Wine, where making and removing 60,000 files takes seconds, not minutes)
#include <windows.h>

#include <cstdio>
#include <string>

#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_state.h"
#include "bench/bench_panel.h"

namespace {

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: drawer_scan_bench ROOT\n");
    return 2;
  }
  DrawerTabs = {{L"Inbox", 0xD47800, -1, {}}, {L"Documents", 0, 0, {}}, {L"Images", 0, 1, {}},
                {L"Folders", 0, 6, {}}};
  std::printf("%8s %10s %12s %12s %7s\n", "files", "entries", "bare ms", "scan ms", "ratio");
  for (int count : {1000, 10000, 50000}) {
    std::wstring folder = std::wstring(argv[1]) + L"\\" + std::to_wstring(count);
    DrawerRoot = folder;
    double bare = 1e30, scan = 1e30;
    size_t entries = 0;
    for (int round = 0; round < 5; ++round) {
      double t0 = NowMs();
      entries = BareWalk(folder);
      double t1 = NowMs();
      RescanDrawer();
      double t2 = NowMs();
      if (t1 - t0 < bare) bare = t1 - t0;
      if (t2 - t1 < scan) scan = t2 - t1;
    }
    std::printf("%8d %10zu %12.2f %12.2f %7.2f\n", count, entries, bare, scan, scan / bare);
    std::fflush(stdout);
  }
  return 0;
}
