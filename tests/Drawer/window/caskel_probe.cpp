// A helper of the input test: asks the running drawer (its test build) for its state and geometry.
//   caskel_probe state | wait TOKEN... [ms=N] | geometry | post MESSAGE LPARAM | close | addtab CATEGORY COUNT
//   | peek | waitpeek TOKEN... [ms=N] | opentab TAB | rowicon ROW | sweep ROWS [ms=N] | hold PATH MS
//   (keeps the file open sharing nothing until `release` or MS) | release
//   | rows | point row ROW PART | point toolbar BUTTON | point folder | point search 1|2|3|4 (full-disk
//   button, content toggle, search box, its icon) | point peekbutton 0|1 (points in screen coordinates)
//   | drops   ("copying=0|1 done=D total=T": the drop worker's sources handled and queued)
//   | caption   (the drawer logs the peek's caption) | memory   ("ws=MB peak=MB": the drawer's working set)
//   | helper   ("peak=MB pid=N": the picture helper's peak working set and process) | endhelper   (ends it)
//   | pingdrops   (asks until no drop copies; "pings=N slowest_ms=M")
//   | peekrow ROW   (opens the peek of a display row as resting on its icon does; "open 0|1")
//   | searchmode MODE   (0 filter, 1 full-disk, 2 content; prints the index state)
//   | write PATH MS   (keeps the file open for writing, sharing reads and writes, as a download does,
//   until `release` or MS)
//   | tipcard   ("tip=0|1 L T R B card L T R B": the tooltip window and the peek card, screen coordinates)
//   | verb ROW VERB   (posts the shell menu's VERB on a display row's item) | clipfiles   (CF_HDROP names)
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/Drawer/test_hook_ids.h"

namespace {

HWND Drawer() { return FindWindowW(L"CASKEL", nullptr); }

// The event a holder waits on for `release`.
const wchar_t kHoldRelease[] = L"caskel-probe-hold-release";

// A drawer that does not answer within `ms` counts as none; on a loaded machine a long render can
// take seconds.
bool Ask(UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* out, UINT ms = 3000) {
  HWND w = Drawer();
  return w && SendMessageTimeoutW(w, message, wParam, lParam, SMTO_BLOCK, ms, out);
}

// Keeps `path` open for writing with `share`, says `word` once it is, and closes it on `release` or
// after `ms`.
int KeepOpen(const wchar_t* path, DWORD share, const char* word, DWORD ms) {
  HANDLE let = CreateEventW(nullptr, TRUE, FALSE, kHoldRelease);
  HANDLE f = CreateFileW(path, GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
  if (!let || f == INVALID_HANDLE_VALUE) return 1;
  std::printf("%s\n", word);
  std::fflush(stdout);
  WaitForSingleObject(let, ms);
  CloseHandle(f);
  CloseHandle(let);
  return 0;
}

const char* Reveal(DWORD_PTR v, int inBit, int outBit) {
  if (v & (1u << inBit)) return "in";
  if (v & (1u << outBit)) return "out";
  return "mid";
}

std::string State() {
  DWORD_PTR v = 0;
  if (!Ask(kTestHookPanelState, 0, 0, &v)) return "none";
  HWND popup = FindWindowW(L"#32768", nullptr);
  HWND tip = FindWindowW(L"CaskelTip", nullptr);
  uint64_t w = v;
  char line[240];
  std::snprintf(line, sizeof line,
                "tab=%d timer=%d strip=%s drawer=%s menu=%d menuwindow=%d rename=%d tabs=%d focus=%d query=%d "
                "hover=%d tip=%d notice=%d",
                static_cast<int>(v & 0xFF) - 1, (v >> 8) & 1 ? 1 : 0, Reveal(v, 9, 13), Reveal(v, 10, 14),
                (v >> 11) & 1 ? 1 : 0, popup && IsWindowVisible(popup) ? 1 : 0, (v >> 12) & 1 ? 1 : 0,
                static_cast<int>((v >> 16) & 0xFF), (v >> 15) & 1 ? 1 : 0, static_cast<int>((v >> 24) & 0xFF),
                static_cast<int>((w >> 32) & 0xFF) - 1, tip && IsWindowVisible(tip) ? 1 : 0,
                static_cast<int>((w >> 40) & 1));
  return line;
}

std::string PeekLine() {
  DWORD_PTR v = 0, size = 0, count = 0, row = 0;
  if (!Ask(kTestHookPeekState, 0, 0, &v) || !Ask(kTestHookPeekState, 1, 0, &size) ||
      !Ask(kTestHookPeekState, 2, 0, &count) || !Ask(kTestHookPeekState, 3, 0, &row)) {
    return "none";
  }
  uint64_t s = size;
  char line[240];
  std::snprintf(line, sizeof line,
                "kind=%d image=%d text=%d rows=%d peak=%d live=%d w=%u h=%u count=%d caption=%d row=%d",
                static_cast<int>(v & 0xFF), (v >> 8) & 1 ? 1 : 0, (v >> 9) & 1 ? 1 : 0,
                static_cast<int>((v >> 16) & 0xFFFF), static_cast<int>((static_cast<uint64_t>(v) >> 32) & 0xFF),
                static_cast<int>((static_cast<uint64_t>(v) >> 40) & 0xFF), static_cast<unsigned>(s & 0xFFFFFFFF),
                static_cast<unsigned>(s >> 32), static_cast<int>(count), (v >> 10) & 1 ? 1 : 0,
                static_cast<int>(static_cast<INT_PTR>(row)));
  return line;
}

// Opens the peek of each row in turn and waits up to `ms` for its picture's answer; 3 when the drawer
// went away. Each row scrolls and renders the list twice on the drawer's thread: on a loaded machine
// that alone can take seconds, so the drawer counts as gone only once its window is.
int Sweep(int rows, DWORD ms) {
  int unanswered = 0;
  for (int r = 0; r < rows; ++r) {
    DWORD_PTR open = 0;
    if (!Ask(kTestHookPeekRow, static_cast<WPARAM>(r), 0, &open, ms) && !Drawer()) {
      std::printf("gone row=%d\n", r);
      return 3;
    }
    char want[32];
    std::snprintf(want, sizeof want, " row=%d ", r);
    DWORD begin = GetTickCount();
    std::string s;
    bool answered = false;
    do {
      s = PeekLine();
      if (s == "none" && !Drawer()) {
        std::printf("gone row=%d\n", r);
        return 3;
      }
      std::string padded = " " + s + " ";
      answered = padded.find(want) != std::string::npos && padded.find(" caption=1 ") != std::string::npos;
      if (!answered) Sleep(10);
    } while (!answered && GetTickCount() - begin < ms);
    std::printf("%s %s\n", answered ? "answered" : "unanswered", s.c_str());
    if (!answered) ++unanswered;
  }
  return unanswered ? 1 : 0;
}

// Every token (such as "timer=0") must appear as a whole field of the state line.
bool Matches(const std::string& state, int argc, wchar_t** argv) {
  std::string padded = " " + state + " ";
  for (int i = 2; i < argc; ++i) {
    if (std::wcsncmp(argv[i], L"ms=", 3) == 0) continue;
    char token[64];
    std::snprintf(token, sizeof token, " %ls ", argv[i]);
    if (padded.find(token) == std::string::npos) return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Unbuffered: what a probe printed before it was ended still reaches the test.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::wstring cmd = argc > 1 ? argv[1] : L"";
  if (cmd == L"state") {
    std::printf("%s\n", State().c_str());
    return 0;
  }
  if (cmd == L"peek") {
    std::printf("%s\n", PeekLine().c_str());
    return 0;
  }
  if (cmd == L"wait" || cmd == L"waitpeek") {
    DWORD ms = 10000;
    for (int i = 2; i < argc; ++i) {
      if (std::wcsncmp(argv[i], L"ms=", 3) == 0) ms = static_cast<DWORD>(_wtoi(argv[i] + 3));
    }
    DWORD begin = GetTickCount();
    std::string s;
    do {
      s = cmd == L"wait" ? State() : PeekLine();
      if (Matches(s, argc, argv)) {
        std::printf("%s\n", s.c_str());
        return 0;
      }
      Sleep(20);
    } while (GetTickCount() - begin < ms);
    std::printf("%s\n", s.c_str());
    return 1;
  }
  if (cmd == L"sweep" && argc > 2) {  // sweep ROWS [ms=N]: each row's picture peek in turn
    DWORD ms = 20000;
    for (int i = 3; i < argc; ++i) {
      if (std::wcsncmp(argv[i], L"ms=", 3) == 0) ms = static_cast<DWORD>(_wtoi(argv[i] + 3));
    }
    return Sweep(_wtoi(argv[2]), ms);
  }
  if (cmd == L"hold" && argc > 3) {  // hold PATH MS: keeps the file open sharing nothing, as a writer may
    return KeepOpen(argv[2], 0, "held", static_cast<DWORD>(_wtoi(argv[3])));
  }
  if (cmd == L"release") {  // lets a holder or writer go (it closes its file and ends)
    HANDLE let = OpenEventW(EVENT_MODIFY_STATE, FALSE, kHoldRelease);
    if (!let) return 1;
    SetEvent(let);
    CloseHandle(let);
    std::printf("released\n");
    return 0;
  }
  if (cmd == L"write" && argc > 3) {  // write PATH MS: keeps the file open for writing, sharing reads and writes
    return KeepOpen(argv[2], FILE_SHARE_READ | FILE_SHARE_WRITE, "writing", static_cast<DWORD>(_wtoi(argv[3])));
  }
  if (cmd == L"tipcard") {  // "tip=0|1 L T R B card L T R B": the tooltip and the peek card on screen
    HWND w = Drawer(), tip = FindWindowW(L"CaskelTip", nullptr);
    DWORD_PTR c = 0;
    if (!w || !Ask(kTestHookPeekState, 5, 0, &c)) return 1;
    uint64_t v = c;
    POINT card[2] = {{static_cast<short>(v & 0xFFFF), static_cast<short>((v >> 16) & 0xFFFF)},
                     {static_cast<short>((v >> 32) & 0xFFFF), static_cast<short>((v >> 48) & 0xFFFF)}};
    MapWindowPoints(w, nullptr, card, 2);
    RECT t = {};
    bool shown = tip && IsWindowVisible(tip) && GetWindowRect(tip, &t);
    std::printf("tip=%d %ld %ld %ld %ld card %ld %ld %ld %ld\n", shown ? 1 : 0, t.left, t.top, t.right, t.bottom,
                card[0].x, card[0].y, card[1].x, card[1].y);
    return 0;
  }
  if (cmd == L"geometry") {
    HWND w = Drawer();
    RECT r;
    DWORD_PTR v = 0;
    if (!w || !GetWindowRect(w, &r) || !Ask(kTestHookPanelState, 0, 0, &v)) return 1;
    int tabs = static_cast<int>((v >> 16) & 0xFF);
    std::printf("window %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    for (int i = 0; i < tabs; ++i) {
      DWORD_PTR top = 0;
      Ask(kTestHookTabTop, static_cast<WPARAM>(i), 0, &top);
      std::printf("tab%d %ld %ld\n", i, r.right - 22, r.top + static_cast<long>(top) + 44);
    }
    DWORD_PTR title = 0;
    if (Ask(kTestHookTitlePoint, 0, 0, &title) && title) {
      std::printf("title %ld %ld\n", r.left + static_cast<short>(LOWORD(title)), r.top + static_cast<short>(HIWORD(title)));
    }
    return 0;
  }
  if (cmd == L"close") {  // closes the drawer window and waits for its process to end
    HWND w = Drawer();
    if (!w) return 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageW(w, WM_CLOSE, 0, 0);
    DWORD rc = process ? WaitForSingleObject(process, 10000) : WAIT_FAILED;
    if (process) CloseHandle(process);
    return rc == WAIT_OBJECT_0 ? 0 : 1;
  }
  if (cmd == L"post" && argc > 3) {  // post MESSAGE LPARAM (both decimal)
    HWND w = Drawer();
    return w && PostMessageW(w, static_cast<UINT>(_wtoi(argv[2])), 0, static_cast<LPARAM>(_wtoi64(argv[3]))) ? 0 : 1;
  }
  if (cmd == L"verb" && argc > 3) {  // verb ROW VERB: the shell menu's VERB on the row's item (posted)
    HWND w = Drawer();
    ATOM atom = GlobalAddAtomW(argv[3]);
    return w && atom && PostMessageW(w, kTestHookShellVerb, static_cast<WPARAM>(_wtoi(argv[2])), atom) ? 0 : 1;
  }
  if (cmd == L"clipfiles") {  // the file names on the clipboard (CF_HDROP), one a line
    if (!OpenClipboard(nullptr)) return 1;
    HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    UINT n = drop ? DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) : 0;
    for (UINT i = 0; i < n && i < 1000; ++i) {
      wchar_t path[1024] = {};
      DragQueryFileW(drop, i, path, 1024);
      std::printf("%ls\n", path);
    }
    CloseClipboard();
    return 0;
  }
  if (cmd == L"opentab" && argc > 2) {  // opens a drawer at rest; prints its rows
    DWORD_PTR n = 0;
    if (!Ask(kTestHookOpenTab, static_cast<WPARAM>(_wtoi(argv[2])), 0, &n)) return 1;
    std::printf("rows %d\n", static_cast<int>(n));
    return 0;
  }
  if (cmd == L"peekrow" && argc > 2) {
    DWORD_PTR open = 0;
    if (!Ask(kTestHookPeekRow, static_cast<WPARAM>(_wtoi(argv[2])), 0, &open)) return 1;
    std::printf("open %d\n", static_cast<int>(open));
    return 0;
  }
  if (cmd == L"searchmode" && argc > 2) {
    DWORD_PTR state = 0;
    if (!Ask(kTestHookSearchMode, static_cast<WPARAM>(_wtoi(argv[2])), 0, &state)) return 1;
    std::printf("index ready=%d building=%d\n", static_cast<int>(state & 1), static_cast<int>((state >> 1) & 1));
    return 0;
  }
  if (cmd == L"rowicon" && argc > 2) {  // the screen point of a row's icon
    HWND w = Drawer();
    DWORD_PTR p = 0;
    if (!w || !Ask(kTestHookRowIconPoint, static_cast<WPARAM>(_wtoi(argv[2])), 0, &p)) return 1;
    POINT pt = {static_cast<short>(LOWORD(p)), static_cast<short>(HIWORD(p))};
    ClientToScreen(w, &pt);
    std::printf("%ld %ld\n", pt.x, pt.y);
    return 0;
  }
  if (cmd == L"addtab" && argc > 3) {
    DWORD_PTR n = 0;
    Ask(kTestHookAddTab, static_cast<WPARAM>(_wtoi(argv[2])), _wtoi(argv[3]), &n);
    std::printf("tabs %d\n", static_cast<int>(n));
    return 0;
  }
  if (cmd == L"rows") {  // logs the rows of the view to log.txt
    DWORD_PTR n = 0;
    if (!Ask(kTestHookViewRows, 0, 0, &n)) return 1;
    std::printf("rows %d\n", static_cast<int>(n));
    return 0;
  }
  if (cmd == L"caption") {
    DWORD_PTR done = 0;
    return Ask(kTestHookPeekState, 4, 0, &done) && done ? 0 : 1;
  }
  if (cmd == L"memory") {
    HWND w = Drawer();
    DWORD pid = 0;
    if (!w || !GetWindowThreadProcessId(w, &pid)) return 1;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof(c);
    bool ok = process && GetProcessMemoryInfo(process, &c, sizeof(c));
    if (process) CloseHandle(process);
    if (!ok) return 1;
    std::printf("ws=%u peak=%u\n", static_cast<unsigned>(c.WorkingSetSize >> 20),
                static_cast<unsigned>(c.PeakWorkingSetSize >> 20));
    return 0;
  }
  if (cmd == L"helper" || cmd == L"endhelper") {
    DWORD_PTR v = 0;
    if (!Ask(kTestHookPeekState, 6, 0, &v)) return 1;
    uint64_t s = v;
    DWORD pid = static_cast<DWORD>(s >> 32);
    if (cmd == L"helper") {
      std::printf("peak=%u pid=%lu\n", static_cast<unsigned>(s & 0xFFFFFFFF), pid);
      return 0;
    }
    HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE, FALSE, pid) : nullptr;
    bool ended = process && TerminateProcess(process, 3);
    if (process) CloseHandle(process);
    return ended ? 0 : 1;
  }
  if (cmd == L"drops") {
    DWORD_PTR v = 0;
    if (!Ask(kTestHookDropState, 0, 0, &v)) return 1;
    uint64_t s = v;
    std::printf("copying=%d done=%d total=%d\n", static_cast<int>(s & 1), static_cast<int>((s >> 1) & 0xFFFFFF),
                static_cast<int>((s >> 25) & 0xFFFFFF));
    return 0;
  }
  if (cmd == L"pingdrops") {  // asks the window over and over while a drop copies; prints the slowest answer
    DWORD slowest = 0, pings = 0;
    for (DWORD begin = GetTickCount(); GetTickCount() - begin < 600000; ++pings) {
      DWORD_PTR v = 0;
      DWORD before = GetTickCount();
      if (!Ask(kTestHookDropState, 0, 0, &v)) return 1;
      if (GetTickCount() - before > slowest) slowest = GetTickCount() - before;
      if (!(v & 1)) break;
      Sleep(5);
    }
    std::printf("pings=%lu slowest_ms=%lu\n", static_cast<unsigned long>(pings), static_cast<unsigned long>(slowest));
    return 0;
  }
  if (cmd == L"point" && argc > 2) {
    std::wstring kind = argv[2];
    WPARAM a = argc > 3 ? static_cast<WPARAM>(_wtoi(argv[3])) : 0;
    LPARAM b = argc > 4 ? _wtoi(argv[4]) : 0;
    UINT message = kind == L"row"       ? kTestHookRowPoint
                   : kind == L"toolbar" ? kTestHookToolbarPoint
                   : kind == L"search"  ? kTestHookSearchPoint
                   : kind == L"peekbutton" ? kTestHookPeekButtonPoint
                                        : kTestHookFolderButtonPoint;
    DWORD_PTR p = 0;
    RECT r;
    HWND w = Drawer();
    if (!w || !GetWindowRect(w, &r) || !Ask(message, a, b, &p) || !p) return 1;
    std::printf("%ld %ld\n", r.left + static_cast<short>(LOWORD(p)), r.top + static_cast<short>(HIWORD(p)));
    return 0;
  }
  return 2;
}
