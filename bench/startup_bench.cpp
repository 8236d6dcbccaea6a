// Time from process start to the first shown window, for a program against a minimal Win32 program.
//   startup_bench <program.exe> <window class> <minimal.exe> <window class> [runs]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/bench_clock.h"

namespace {

// Milliseconds until a visible window of the class belongs to the new process; -1 on failure.
double TimeToWindow(const std::wstring& exe, const wchar_t* className) {
  std::wstring line = L"\"" + exe + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  double start = NowMs();
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  double elapsed = -1;
  while (NowMs() - start < 20000) {
    HWND w = FindWindowW(className, nullptr);
    DWORD pid = 0;
    if (w) GetWindowThreadProcessId(w, &pid);
    if (w && pid == pi.dwProcessId && IsWindowVisible(w)) {
      elapsed = NowMs() - start;
      PostMessageW(w, WM_CLOSE, 0, 0);
      break;
    }
    Sleep(1);
  }
  if (WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return elapsed;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    fwprintf(stderr, L"usage: startup_bench program.exe class minimal.exe class [runs]\n");
    return 2;
  }
  int runs = argc > 5 ? _wtoi(argv[5]) : 11;
  TimeToWindow(argv[1], argv[2]);  // warm the file cache and the Wine desktop once
  TimeToWindow(argv[3], argv[4]);
  // Each run pairs the two starts back to back, so a load that comes and goes weighs on both alike;
  // the ratio is the median of the pairs' ratios.
  std::vector<double> program, minimal, ratio;
  for (int i = 0; i < runs; ++i) {
    double p = TimeToWindow(argv[1], argv[2]), m = TimeToWindow(argv[3], argv[4]);
    program.push_back(p);
    minimal.push_back(m);
    if (p > 0 && m > 0) ratio.push_back(p / m);
  }
  double p = Median(program), m = Median(minimal);
  if (ratio.size() != program.size()) {
    wprintf(L"startup  %ls: failed, %d of %d paired runs never showed a window\n", argv[2],
            static_cast<int>(program.size() - ratio.size()), runs);
    return 1;
  }
  wprintf(L"startup  %ls: %.1f ms  minimal window: %.1f ms  ratio: %.2f  (median of %d paired runs)\n", argv[2], p, m,
          Median(ratio), runs);
  return 0;
}
