// Lumvex figures against its 150 ms auto-hide tick: the bar render of "--shot", BuildRows with stale
// kept orders, and one window-list refresh.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tabsbar/bar_config.h"
#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_rows.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

namespace {

const double kTickMs = 150.0;

double NowMs() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return c.QuadPart * 1000.0 / f.QuadPart;
}

void Report(const char* what, double ms) { printf("%-52s %9.3f ms  %.4f of the tick\n", what, ms, ms / kTickMs); }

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
  Activation = ActivationOrder();
  BuildRows();
  BarUi.activeRow = 0;
  Bar.barWidth = 1280;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1280, -Bar.tabHeightPx, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, dib);
  const int runs = 20;
  PaintBar(dc, 1280, Bar.tabHeightPx);
  double t0 = NowMs();
  for (int i = 0; i < runs; ++i) PaintBar(dc, 1280, Bar.tabHeightPx);
  double ms = (NowMs() - t0) / runs;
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
  for (int i = 0; i < 200; i += 7) WindowOrder.push_back(WindowList[i].hwnd);
  const int runs = 20;
  double t0 = NowMs();
  for (int i = 0; i < runs; ++i) BuildRows();
  Report("BuildRows, 200 windows, 5,000 stale order entries", (NowMs() - t0) / runs);
  WindowOrder.clear();
}

std::vector<HWND> Windows;
void EnumOurs(WNDENUMPROC callback, LPARAM param) {
  for (HWND w : Windows) callback(w, param);
}
DWORD OurPid(HWND w) { return 1000 + static_cast<DWORD>(reinterpret_cast<uintptr_t>(w) % 50); }
std::wstring OurImage(DWORD pid) { return L"C:\\apps\\app" + std::to_wstring(pid) + L".exe"; }
HICON NoIcon(const std::wstring&) { return nullptr; }

void BenchRefresh() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"BenchTabWindow";
  RegisterClassW(&wc);
  // A fresh prefix may take a moment before its desktop accepts windows.
  for (int wait = 0; wait < 50; ++wait) {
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
  Query.enumWindows = EnumOurs;
  Query.windowProcessId = OurPid;
  Query.processImagePath = OurImage;
  Query.extractImageIcon = NoIcon;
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
  for (HWND w : Windows) DestroyWindow(w);
}

}  // namespace

int main() {
  Bar.logEnabled = false;
  ScaleBarMetrics();
  CreateBarFonts(false);
  BenchRender(20);
  BenchRender(200);
  BenchBuildRows();
  BenchRefresh();
  return 0;
}
