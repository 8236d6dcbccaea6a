// The drawer's working set under file churn on the Desktop: the test build runs with its Inbox open
// while this program creates and deletes files of many types (about `rate` of each a second, a second
// apart), then leaves the Desktop as it was.
//   churn_bench.exe CASKEL_TEST_BUILD SECONDS [RATE]
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <cstdio>
#include <deque>
#include <string>

#include "Drawer/core/file_helpers.h"
#include "bench/bench_clock.h"
#include "tests/Drawer/test_hook_ids.h"

namespace {

const wchar_t* const kTypes[] = {L"txt", L"docx", L"xlsx", L"pptx", L"pdf", L"jpg", L"png", L"gif", L"mp3",
                                 L"mp4", L"mkv", L"zip", L"7z", L"rar", L"iso", L"exe", L"msi", L"bat",
                                 L"lnk", L"html", L"cpp", L"json", L"csv", L"psd", L"dat"};

double Megabytes(HANDLE process) {
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof(c);
  if (!GetProcessMemoryInfo(process, &c, sizeof(c))) return -1;
  return static_cast<double>(c.WorkingSetSize) / (1024.0 * 1024.0);
}

// Lets the drawer take what was posted to it: its window answers once its queue is empty.
void Settle(HWND window, int ms) {
  double end = NowMs() + ms;
  while (NowMs() < end) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    Sleep(100);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: churn_bench CASKEL_TEST_BUILD SECONDS [RATE]\n");
    return 2;
  }
  int seconds = _wtoi(argv[2]);
  int rate = argc > 3 ? _wtoi(argv[3]) : 1000;
  std::wstring desktop = KnownFolderPath(FOLDERID_Desktop);
  if (desktop.empty() || seconds < 1 || rate < 10) return 2;
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(argv[1], &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "the drawer did not start\n");
    return 1;
  }
  HWND window = nullptr;
  for (int i = 0; i < 1200 && !window; ++i) {
    window = FindWindowW(L"CASKEL", nullptr);
    if (!window) Sleep(50);
  }
  if (!window) {
    TerminateProcess(pi.hProcess, 1);
    std::fprintf(stderr, "no drawer window\n");
    return 1;
  }
  DWORD_PTR rows = 0;
  SendMessageTimeoutW(window, kTestHookOpenTab, 0, 0, SMTO_NORMAL, 20000, &rows);
  Settle(window, 3000);
  double before = Megabytes(pi.hProcess);

  // Every 10 ms a batch of new files, and the batch made a second before goes.
  int batch = rate / 100;
  std::deque<std::wstring> live;
  unsigned serial = 0;
  double start = NowMs();
  for (int tick = 0; NowMs() - start < seconds * 1000.0; ++tick) {
    for (int k = 0; k < batch; ++k, ++serial) {
      std::wstring name = desktop + L"\\churn" + std::to_wstring(serial) + L"." + kTypes[serial % 25];
      HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f != INVALID_HANDLE_VALUE) {
        CloseHandle(f);
        live.push_back(name);
      }
    }
    while (live.size() > static_cast<size_t>(rate)) {
      DeleteFileW(live.front().c_str());
      live.pop_front();
    }
    double next = start + (tick + 1) * 10.0;
    double now = NowMs();
    if (next > now) Sleep(static_cast<DWORD>(next - now));
  }
  double elapsed = (NowMs() - start) / 1000.0;
  for (const std::wstring& name : live) DeleteFileW(name.c_str());
  Settle(window, 2000);
  double after = Megabytes(pi.hProcess);
  Settle(window, 30000);
  double later = Megabytes(pi.hProcess);
  std::printf("%u files created and deleted in %.1f s (%d rows shown at the start)\n", serial, elapsed,
              static_cast<int>(rows));
  std::printf("working set: before %.1f MB, after the churn %.1f MB, 30 s later %.1f MB\n", before, after, later);

  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}
