// The drawer's working set under file churn on the Desktop: the test build runs with its Inbox open
// while this program creates and deletes files of many types, internet shortcuts among them (about
// `rate` files a second, each kept a second), for several rounds, then leaves the Desktop as it was.
// Every 10 s the drawer is used as a person would: opened, two rows peeked, closed. After each round
// it prints the working set, the drawer's GDI objects, its system image list entries and what its
// caches hold, and at the end the growth from the first round to 30 s after the last, so levelling
// off (or not) shows.
//   churn_bench.exe CASKEL_TEST_BUILD SECONDS [RATE] [ROUNDS]
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "Drawer/core/file_helpers.h"
#include "bench/bench_clock.h"
#include "tests/Drawer/test_hook_ids.h"

namespace {

const wchar_t* const kTypes[] = {L"txt", L"docx", L"xlsx", L"pptx", L"pdf", L"jpg", L"png", L"gif", L"mp3",
                                 L"mp4", L"mkv", L"zip", L"7z", L"rar", L"iso", L"exe", L"msi", L"bat",
                                 L"lnk", L"html", L"cpp", L"json", L"csv", L"psd", L"dat", L"url"};
const size_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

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

LRESULT Ask(HWND window, WPARAM which) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, kTestHookCacheState, which, 0, SMTO_NORMAL, 20000, &answer);
  return static_cast<LRESULT>(answer);
}

struct State {
  double workingSet = 0;
  long gdiObjects = 0, imageListEntries = 0;
};

State PrintState(HWND window, HANDLE process, const char* when) {
  State state;
  state.workingSet = Megabytes(process);
  state.gdiObjects = static_cast<long>(Ask(window, 6));
  state.imageListEntries = static_cast<long>(Ask(window, 12));
  std::printf("%-14s working set %6.1f MB, heap %.1f MB in use of %.1f MB, layer pages %.1f MB, GDI objects %ld, system image list entries %ld, text lines %ld (%.1f MB), widths %.2f MB, icons %ld by "
              "path + %ld by index + %ld by location, %ld names, %ld posted records out\n",
              when, state.workingSet, static_cast<double>(Ask(window, 8)) / (1024.0 * 1024.0),
              static_cast<double>(Ask(window, 9)) / (1024.0 * 1024.0),
              static_cast<double>(Ask(window, 11) > 0 ? Ask(window, 11) : 0) / (1024.0 * 1024.0),
              state.gdiObjects, state.imageListEntries, static_cast<long>(Ask(window, 2)),
              static_cast<double>(Ask(window, 0)) / (1024.0 * 1024.0),
              static_cast<double>(Ask(window, 1)) / (1024.0 * 1024.0), static_cast<long>(Ask(window, 3)),
              static_cast<long>(Ask(window, 4)), static_cast<long>(Ask(window, 13)), static_cast<long>(Ask(window, 5)),
              static_cast<long>(Ask(window, 7)));
  std::fflush(stdout);
  return state;
}

// Opens the Inbox, peeks at two rows, closes the drawer (the strip stays).
void UseDrawer(HWND window) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, kTestHookOpenTab, 0, 0, SMTO_NORMAL, 20000, &answer);
  for (WPARAM row = 0; row < 2; ++row) {
    SendMessageTimeoutW(window, kTestHookPeekRow, row, 0, SMTO_NORMAL, 20000, &answer);
    Settle(window, 300);
  }
  SendMessageTimeoutW(window, kTestHookSetReveal, 100, 0, SMTO_NORMAL, 20000, &answer);
}

// What an internet shortcut holds; each names an address of its own.
const char* ShortcutText() { return "[InternetShortcut]\r\nURL=http://127.0.0.1/churn\r\n"; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: churn_bench CASKEL_TEST_BUILD SECONDS [RATE] [ROUNDS]\n");
    return 2;
  }
  int seconds = _wtoi(argv[2]);
  int rate = argc > 3 ? _wtoi(argv[3]) : 1000;
  int rounds = argc > 4 ? _wtoi(argv[4]) : 1;
  std::wstring desktop = KnownFolderPath(FOLDERID_Desktop);
  if (desktop.empty() || seconds < 1 || rate < 10 || rounds < 1) return 2;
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
  State before = PrintState(window, pi.hProcess, "before");
  State warm;

  // Every 10 ms a batch of new files, and the batch made a second before goes.
  int batch = rate / 100;
  unsigned serial = 0;
  for (int round = 1; round <= rounds; ++round) {
    std::deque<std::wstring> live;
    unsigned first = serial;
    double start = NowMs();
    double used = start;
    for (int tick = 0; NowMs() - start < seconds * 1000.0; ++tick) {
      if (NowMs() - used >= 10000.0) {
        UseDrawer(window);
        used = NowMs();
      }
      for (int k = 0; k < batch; ++k, ++serial) {
        const wchar_t* type = kTypes[serial % kTypeCount];
        std::wstring name = desktop + L"\\churn" + std::to_wstring(serial) + L"." + type;
        HANDLE f = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
          if (type[0] == L'u') {
            DWORD wrote = 0;
            WriteFile(f, ShortcutText(), static_cast<DWORD>(std::strlen(ShortcutText())), &wrote, nullptr);
          }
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
    std::printf("round %d: %u files created and deleted in %.1f s (%d rows shown at the start)\n", round,
                serial - first, elapsed, static_cast<int>(rows));
    char when[32];
    std::snprintf(when, sizeof(when), "after round %d", round);
    State now = PrintState(window, pi.hProcess, when);
    if (round == 1) warm = now;
  }
  Settle(window, 30000);
  State later = PrintState(window, pi.hProcess, "30 s later");
  std::printf("from before to 30 s later: working set %+.1f MB, GDI objects %+ld, system image list entries %+ld; "
              "after the first round (warm) to 30 s later: %+.1f MB, %+ld GDI objects, %+ld entries (aim: flat)\n",
              later.workingSet - before.workingSet, later.gdiObjects - before.gdiObjects,
              later.imageListEntries - before.imageListEntries, later.workingSet - warm.workingSet,
              later.gdiObjects - warm.gdiObjects, later.imageListEntries - warm.imageListEntries);

  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}
