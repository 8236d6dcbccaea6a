// Window actions of the bar: activating, closing and minimising or maximising windows.
#include <vector>

#include "common/usage.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_input.h"
#include "tabsbar/bar_input_rules.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

namespace {

using SwitchToThisWindowFn = void(WINAPI*)(HWND, BOOL);

// Searches once and remembers the result, even a null one, so callers must be ready for a missing
// function.
SwitchToThisWindowFn SwitchToThisWindowProc() {
  static bool looked = false;
  static SwitchToThisWindowFn fn = nullptr;
  if (!looked) {
    looked = true;
    if (HMODULE user = GetModuleHandleW(L"user32.dll"))
      fn = reinterpret_cast<SwitchToThisWindowFn>(reinterpret_cast<void*>(GetProcAddress(user, "SwitchToThisWindow")));
  }
  return fn;
}

// An activation whose foreground change had not landed when ActivateWindow returned.
HWND SwitchTarget = nullptr;
DWORD SwitchSince = 0;
const DWORD kSwitchWaitMs = 1000;

// Harmless when no watch is active, so callers need not check first.
void EndSwitchWatch() {
  SwitchTarget = nullptr;
  if (BarWindow) KillTimer(BarWindow, BAR_TIMER_SWITCH_CHECK);
}

// Counts a switch to `target` now, or watches for it.
void CountSwitchWhenForeground(HWND target) {
  // Dropping any earlier watch leaves only the latest activation to be counted; one that is
  // replaced before it lands is not.
  EndSwitchWatch();
  if (Query.foregroundWindow() == target) {
    AddUsage(UsageSwitch, 1);
    return;
  }
  // Without a bar window there is no timer to watch with, so the switch goes uncounted.
  if (!BarWindow) return;
  SwitchTarget = target;
  SwitchSince = GetTickCount();
  SetTimer(BarWindow, BAR_TIMER_SWITCH_CHECK, 50, nullptr);
}

// The windows come in enumeration order, topmost first. Callers that walk the list backwards
// therefore start at the bottom of the z-order.
std::vector<HWND> Candidates() {
  std::vector<HWND> windows;
  Query.enumWindows(CollectCandidatesProc, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace

std::vector<HWND> RowWindows(int row) {
  std::vector<HWND> out;
  if (row < 0 || row >= static_cast<int>(Rows.size())) return out;
  const TabRow& r = Rows[row];
  // Clips the row to the list: with first 3, count 4 and a list of five windows, only indexes 3
  // and 4 are returned.
  for (int i = r.first; i < r.first + r.count && i < static_cast<int>(WindowList.size()); ++i) {
    if (i >= 0) out.push_back(ToHwnd(WindowList[i].hwnd));
  }
  return out;
}

int RowOfWindow(HWND window) {
  int index = FindListedWindow(window);
  if (index < 0) return -1;
  for (size_t r = 0; r < Rows.size(); ++r) {
    // The end is exclusive: first 2 and count 3 cover the indexes 2, 3 and 4.
    if (index >= Rows[r].first && index < Rows[r].first + Rows[r].count) return static_cast<int>(r);
  }
  return -1;
}

void ActivateWindow(HWND hwnd) {
  // Remembered before the restore, which can itself bring the window to the front. The last line
  // compares with this value, so such a switch still counts.
  HWND before = Query.foregroundWindow();
  if (hwnd && IsWindow(hwnd) && IsIconic(hwnd)) {
    BarLog("activate restore path hwnd=%p fg=%p", static_cast<void*>(hwnd), static_cast<void*>(before));
    BOOL pre = IsIconic(hwnd);
    BOOL shown = ShowWindow(hwnd, SW_RESTORE);
    BarLog("restore hwnd=%p pre_iconic=%d ShowWindow=%d post_iconic=%d", static_cast<void*>(hwnd), pre ? 1 : 0,
           shown ? 1 : 0, IsIconic(hwnd) ? 1 : 0);
    // ShowWindow returns whether the window was visible before, and a minimised one normally is.
    // Zero is therefore taken as a failed restore, and the system command is tried with a limit of
    // 200 ms so a hung window cannot block the bar.
    if (!shown) {
      DWORD_PTR result = 0;
      LRESULT sent = SendMessageTimeoutW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 200, &result);
      BarLog("restore syscmd hwnd=%p sent=%d post_iconic=%d", static_cast<void*>(hwnd), sent ? 1 : 0,
             IsIconic(hwnd) ? 1 : 0);
    }
    BarLog("activate after restore hwnd=%p iconic=%d fg=%p", static_cast<void*>(hwnd), IsIconic(hwnd) ? 1 : 0,
           static_cast<void*>(Query.foregroundWindow()));
  }
  if (hwnd && IsWindow(hwnd)) {
    // Asked again because the restore may already have activated the window.
    if (Query.foregroundWindow() == hwnd) {
      BarLog("activate hwnd=%p already-fg skip", static_cast<void*>(hwnd));
    } else if (SetForegroundWindow(hwnd)) {
      BarLog("activate hwnd=%p direct ok", static_cast<void*>(hwnd));
    } else {
      bool ok = false;
      DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
      DWORD self = GetCurrentThreadId();
      // Windows can refuse SetForegroundWindow to a background process. Sharing the input state
      // with the target's thread can lift that, and the attachment must be undone below whatever
      // the result.
      if (thread && thread != self && AttachThreadInput(self, thread, TRUE)) {
        BringWindowToTop(hwnd);
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        ok = SetForegroundWindow(hwnd) != FALSE;
        AttachThreadInput(self, thread, FALSE);
      }
      if (!ok) {
        if (SwitchToThisWindowFn fn = SwitchToThisWindowProc()) {
          fn(hwnd, TRUE);
          // The function returns nothing, so ok here means only that it was called.
          ok = true;
        }
      }
      BarLog("activate hwnd=%p via fallback ok=%d", static_cast<void*>(hwnd), ok ? 1 : 0);
    }
  }
  // A window that was in front from the start is not a switch.
  if (hwnd && hwnd != before) CountSwitchWhenForeground(hwnd);
}

void OnSwitchCheckTimer() {
  // A timer message already under way can still arrive after the watch has ended.
  if (!SwitchTarget) {
    EndSwitchWatch();
    return;
  }
  if (Query.foregroundWindow() == SwitchTarget) {
    EndSwitchWatch();
    AddUsage(UsageSwitch, 1);
  } else if (GetTickCount() - SwitchSince >= kSwitchWaitMs || !IsWindow(SwitchTarget)) {
    // Gives up uncounted after a second or when the window is gone. The unsigned difference
    // survives the wrap of the tick count: from 0xFFFFFF00 to 0x00000300 it is 0x400, or 1024 ms.
    EndSwitchWatch();
  }
}

void CloseWindowGently(HWND hwnd) {
  SetLastError(0);
  // Success means only that the request was queued; the window may still ask the user or stay
  // open.
  if (PostMessageW(hwnd, WM_CLOSE, 0, 0)) return;
  // Saved at once, because the next call can overwrite the last error.
  DWORD error = GetLastError();
  DWORD_PTR result = 0;
  LRESULT sent = SendMessageTimeoutW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 200, &result);
  BarLog("close uipi hwnd=%p err=%lu sc_close sent=%d", static_cast<void*>(hwnd), error, sent ? 1 : 0);
}

void CloseRow(int row) {
  if (row < 0 || row >= static_cast<int>(Rows.size())) return;
  std::vector<HWND> windows = RowWindows(row);
  // Counts from the last index down to 0, and an empty list skips the loop without the unsigned
  // index running below zero.
  for (size_t i = windows.size(); i-- > 0;) {
    if (IsWindow(windows[i])) CloseWindowGently(windows[i]);
  }
  BarLog("close row=%d (%d windows)", row, static_cast<int>(windows.size()));
  // Posted close requests take effect later, so the list has to be looked at again.
  ScheduleWindowRecheck();
}

void MinimizeOrMaximizeAll(bool minimize) {
  std::vector<HWND> windows = Candidates();
  if (windows.empty()) return;
  if (minimize) {
    // Taken before the loop, while the windows still show their content.
    SnapshotWindows(windows);
    for (HWND w : windows) {
      // Zero means the window was not visible before; the command is then posted to the window
      // itself.
      if (!ShowWindow(w, SW_MINIMIZE)) PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
  } else {
    // Maximising activates each window, so going from bottom to top leaves the topmost one in
    // front.
    for (size_t i = windows.size(); i-- > 0;) {
      HWND w = windows[i];
      if (!ShowWindow(w, SW_SHOWMAXIMIZED)) {
        // Posted messages keep their order, so a minimised window is restored before it is
        // maximised.
        if (IsIconic(w)) PostMessageW(w, WM_SYSCOMMAND, SC_RESTORE, 0);
        PostMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      }
    }
  }
  BarLog("%s (%d windows)", minimize ? "all minimized" : "all maximized", static_cast<int>(windows.size()));
  RefreshWindowList(true);
}

void CloseAllWindows() {
  std::vector<HWND> windows = Candidates();
  for (size_t i = windows.size(); i-- > 0;) CloseWindowGently(windows[i]);
  BarLog("all closed (%d windows)", static_cast<int>(windows.size()));
  // Updates the list at once; the recheck that follows picks up windows that take longer to close.
  RefreshWindowList(true);
  ScheduleWindowRecheck();
}

void ToggleAllWindows() {
  std::vector<HWND> windows = Candidates();
  HWND fg = Query.foregroundWindow();
  bool fgIsCandidate = false;
  int zoomed = 0;
  for (HWND w : windows) {
    if (w == fg) fgIsCandidate = true;
    if (IsZoomed(w)) ++zoomed;
  }
  // The foreground window is tested separately because it may not be among the candidates, and it
  // may be null.
  bool minimize = ChooseMinimizeAll(fgIsCandidate, fg && IsZoomed(fg), static_cast<int>(windows.size()), zoomed);
  MinimizeOrMaximizeAll(minimize);
  BarLog("blank dblclick -> %s", minimize ? "all minimized" : "all maximized");
}
