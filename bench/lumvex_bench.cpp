// Lumvex figures against its 150 ms auto-hide tick: the bar render of "--shot", BuildRows with stale
// kept orders, one window-list refresh, the hover card through the snapshot path, and the bar's memory
// with 200 windows after 200 snapshots.
#include <windows.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "bench/bench_clock.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_rows.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

namespace {

// Times the bar's painting, row building, previews, captures and window-list refresh, and prints
// each as milliseconds and as a share of this tick. The parts share global state: WindowList feeds
// BuildRows, which fills Rows, and Windows is what EnumOurs reports in place of the real desktop.
// Their order in main therefore matters, and each part sets or clears the lists it depends on.
const double kTickMs = 150.0;

// The last figure is a fraction, not a percentage: 3 ms gives 3 / 150 = 0.0200, and 1 would fill
// the whole tick.
void Report(const char* what, double ms) { printf("%-52s %9.3f ms  %.4f of the tick\n", what, ms, ms / kTickMs); }

// Integer division groups the entries: 200 windows make 67 apps, the last with two windows (198
// and 199). The handles are made-up numbers 4 apart, with no windows created for them.
void FakeList(int windows) {
  WindowList.clear();
  for (int i = 0; i < windows; ++i) {
    WindowEntry e;
    e.hwnd = 0x10000 + i * 4;
    e.processId = 100 + i / 3;  // apps of three windows each
    e.exeName = L"app" + std::to_wstring(i / 3);
    e.title = L"Window " + std::to_wstring(i) + L" of a program with a longer title";
    WindowList.push_back(e);
  }
}

void BenchRender(int windows) {
  FakeList(windows);
  // Starts from an empty activation order, so the 200-window run does not inherit that of the
  // 20-window run.
  Activation = ActivationOrder();
  BuildRows();
  BarUi.activeRow = 0;
  Bar.barWidth = 1280;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  // The negative height makes the bitmap top-down, with its first row at the top.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1280, -Bar.tabHeightPx, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, dib);
  const int runs = 20;
  // One paint before the clock starts keeps first-use costs out of the average.
  PaintBar(dc, 1280, Bar.tabHeightPx);
  double t0 = NowMs();
  for (int i = 0; i < runs; ++i) PaintBar(dc, 1280, Bar.tabHeightPx);
  double ms = (NowMs() - t0) / runs;
  // The bitmap has to be out of the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  char label[80];
  snprintf(label, sizeof(label), "shot render, %d windows (%d rows)", windows, static_cast<int>(Rows.size()));
  Report(label, ms);
}

void BenchBuildRows() {
  FakeList(200);
  AppOrder.clear();
  WindowOrder.clear();
  for (int i = 0; i < 5000; ++i) WindowOrder.push_back(0x900000 + i);  // handles of windows long gone
  // Adds 29 live handles (0, 7, ... 196) behind the 5,000 stale ones. The two ranges do not
  // overlap: the fake handles end at 0x1031C, far below 0x900000.
  for (int i = 0; i < 200; i += 7) WindowOrder.push_back(WindowList[i].hwnd);
  const int runs = 20;
  double t0 = NowMs();
  for (int i = 0; i < runs; ++i) BuildRows();
  Report("BuildRows, 200 windows, 5,000 stale order entries", (NowMs() - t0) / runs);
  WindowOrder.clear();
}

std::vector<HWND> Windows;
// Ignores what the callback returns, so every window is offered; the real EnumWindows stops at
// FALSE.
void EnumOurs(WNDENUMPROC callback, LPARAM param) {
  for (HWND w : Windows) callback(w, param);
}
// Spreads the windows over at most 50 process ids, 1000 to 1049: handle 0x10050 is 65616, which
// leaves 16 and gives 1016. OurImage then turns equal ids into equal paths.
DWORD OurPid(HWND w) { return 1000 + static_cast<DWORD>(reinterpret_cast<uintptr_t>(w) % 50); }
std::wstring OurImage(DWORD pid) { return L"C:\\apps\\app" + std::to_wstring(pid) + L".exe"; }
HICON NoIcon(const std::wstring&) { return nullptr; }

// Measures two cases: a first refresh in which every window is new, then the average of ten over
// windows already listed.
void BenchRefresh() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BenchTabWindow";
  RegisterClassW(&wc);
  // A fresh prefix may take a moment before its desktop accepts windows.
  for (int wait = 0; wait < 50; ++wait) {
    // Tries up to 50 times with 100 ms between, about 5 s of sleep in all, then goes on either
    // way.
    HWND probe = CreateWindowExW(0, L"BenchTabWindow", L"probe", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (probe) {
      DestroyWindow(probe);
      break;
    }
    Sleep(100);
  }
  for (int i = 0; i < 200; ++i) {
    std::wstring title = L"Bench window " + std::to_wstring(i);
    HWND w = CreateWindowExW(0, L"BenchTabWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    Windows.push_back(w);
  }
  // Replaces four of the queries; the others stay the real ones that main put back just before.
  Query.enumWindows = EnumOurs;
  Query.windowProcessId = OurPid;
  Query.processImagePath = OurImage;
  Query.extractImageIcon = NoIcon;
  // Drops the entries of the preview part, so the first refresh starts from an empty list.
  WindowList.clear();
  double t0 = NowMs();
  RefreshWindowList(true);
  char label[80];
  snprintf(label, sizeof(label), "window-list refresh, %d new windows", static_cast<int>(WindowList.size()));
  Report(label, NowMs() - t0);
  const int runs = 10;
  t0 = NowMs();
  for (int i = 0; i < runs; ++i) RefreshWindowList(true);
  snprintf(label, sizeof(label), "window-list refresh, %d listed windows", static_cast<int>(WindowList.size()));
  Report(label, (NowMs() - t0) / runs);
  // The windows end with the process.
}

// Paints the same solid fill for WM_PAINT and WM_PRINTCLIENT, so a capture shows what the screen
// does. The colour is in COLORREF order: red CC, green 77, blue 33.
LRESULT CALLBACK PaintedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto fill = [&](HDC dc) {
    RECT r;
    GetClientRect(window, &r);
    HBRUSH brush = CreateSolidBrush(0x3377CC);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    fill(BeginPaint(window, &ps));
    EndPaint(window, &ps);
    return 0;
  }
  // Here the sender supplies the DC in wParam and keeps ownership, so it is neither begun nor
  // released.
  if (message == WM_PRINTCLIENT) {
    fill(reinterpret_cast<HDC>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Handles what is queued and returns without waiting; callers that need to wait do so before
// calling it.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

double PrivateMb() {
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof(pmc);
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
  return pmc.PagefileUsage / (1024.0 * 1024.0);
}

// Counts 4 bytes a pixel, so a 400 by 250 bitmap adds 400,000 bytes, about 0.38 MB. A handle
// GetObjectW cannot read adds nothing.
double SnapshotPixelMb() {
  double bytes = 0;
  for (const auto& entry : Snapshots) {
    BITMAP bm = {};
    if (GetObjectW(entry.second, sizeof(bm), &bm)) bytes += 4.0 * bm.bmWidth * bm.bmHeight;
  }
  return bytes / (1024.0 * 1024.0);
}

// The windows of the preview figures, on this thread: their captures are answered while it waits.
std::vector<HWND> AppWindows;

void OpenAppWindows() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = PaintedWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BenchPaintedWindow";
  RegisterClassW(&wc);
  for (int i = 0; i < 200; ++i) {
    std::wstring title = L"Painted window " + std::to_wstring(i);
    HWND w = CreateWindowExW(WS_EX_NOACTIVATE, L"BenchPaintedWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 100 + i % 50,
                             100, 400, 250, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    AppWindows.push_back(w);
  }
}

// Windows that paint on WM_PRINTCLIENT stand for the applications; the bar window is
// the real one, so captures arrive as they do in the program.
void BenchPreviewAndSnapshots() {
  WNDCLASSW bar = {};
  bar.lpfnWndProc = BarWndProc;
  bar.hInstance = GetModuleHandleW(nullptr);
  bar.lpszClassName = L"LumvexWindow";
  RegisterClassW(&bar);
  BarWindow = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"LumvexWindow", L"Lumvex",
                              WS_POPUP, 0, 0, 1280, Bar.tabHeightPx, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
  Bar.barWidth = 1280;
  Bar.autoHide = 0;
  // EnumOurs reads this list, so it must be filled before ShowBar.
  Windows = AppWindows;
  ShowBar(true);
  Pump();
  // The base already includes the 200 open windows and the shown bar, so the later difference
  // covers previews and snapshots.
  double baseMb = PrivateMb();

  // Hover to a painted card: the card opens, the capture thread runs, the card repaints with it.
  const int runs = 10;
  double total = 0;
  int shownRuns = 0;
  for (int i = 0; i < runs; ++i) {
    // Wraps around when there are fewer rows than runs: with 4 rows, run 5 uses row 1. At least
    // one row must exist.
    int row = i % static_cast<int>(Rows.size());
    HWND target = ToHwnd(WindowList[Rows[row].rep].hwnd);
    // Closing the card and dropping its snapshot before the clock starts makes each run capture
    // afresh.
    HidePreview("");
    DropSnapshot(target);
    double t0 = NowMs();
    ShowPreview(row);
    // Gives up after 2 s. The captured windows belong to this thread, so it must keep pumping
    // while it waits, or their messages would go unanswered.
    while (!Snapshots.count(target) && NowMs() - t0 < 2000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      Pump();
    }
    HWND card = FindWindowW(L"LumvexPreviewWindow", nullptr);
    // Makes a pending repaint happen now, inside the measured time.
    if (card) UpdateWindow(card);
    double ms = NowMs() - t0;
    // Runs without a snapshot are left out of the average: with 8 of 10 stored, the total is
    // divided by 8 and the label says 8/10.
    if (Snapshots.count(target)) {
      total += ms;
      ++shownRuns;
    }
  }
  HidePreview("");
  char label[96];
  snprintf(label, sizeof(label), "hover to a painted card, snapshot path (%d/%d)", shownRuns, runs);
  Report(label, shownRuns ? total / shownRuns : 0);

  // 200 snapshots of 200 windows, at most 16 capture threads at a time.
  double t0 = NowMs();
  // Each round asks again for the windows still without a snapshot, then pumps through 20 waits of
  // up to 5 ms. Snapshots left from the hover part are kept and count towards the 200.
  for (int round = 0; round < 100 && Snapshots.size() < Windows.size(); ++round) {
    for (HWND w : Windows) {
      if (!Snapshots.count(w)) StartSnapshot(w);
    }
    for (int i = 0; i < 20; ++i) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      Pump();
    }
  }
  snprintf(label, sizeof(label), "200 windows captured (%d stored)", static_cast<int>(Snapshots.size()));
  Report(label, NowMs() - t0);
  printf("%-52s %9.1f MB committed (+%.1f MB), snapshot pixels %.1f MB\n", "bar memory, 200 windows, 200 snapshots",
         PrivateMb(), PrivateMb() - baseMb, SnapshotPixelMb());
  Windows.clear();  // the windows end with the process
}

}  // namespace

int main() {
  // Unbuffered, so finished figures are already out if a later part hangs or crashes.
  setvbuf(stdout, nullptr, _IONBF, 0);
  Bar.logEnabled = false;
  // Comes before the first render, which sizes its bitmap by Bar.tabHeightPx.
  ScaleBarMetrics();
  CreateBarFonts(false);
  BenchRender(20);
  BenchRender(200);
  BenchBuildRows();
  Query.enumWindows = EnumOurs;
  OpenAppWindows();
  BenchPreviewAndSnapshots();
  // Undoes the EnumOurs set for the preview part; BenchRefresh then puts in its own replacements.
  Query = RealWindowQueries();
  BenchRefresh();
  return 0;
}
