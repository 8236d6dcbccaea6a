#include "common/single_instance.h"

#include <string>

namespace {

const DWORD kPollMs = 50;
const int kWindowPolls = 200;  // about 10 s for a holder that is still starting
const int kClosePolls = 24;    // about 1.2 s for WM_CLOSE
const int kOwnPolls = 200;     // about 10 s for the old process to end

// The holder's window, or null when none shows in time. Owning the mutex meanwhile (its holder ended
// before it showed a window) also ends the wait.
HWND WaitForHolderWindow(HANDLE mutex, const wchar_t* windowClass, bool* owned) {
  for (int poll = 0; poll < kWindowPolls; ++poll) {
    if (HWND window = FindWindowW(windowClass, nullptr)) return window;
    DWORD wait = WaitForSingleObject(mutex, kPollMs);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
      *owned = true;
      return nullptr;
    }
  }
  return nullptr;
}

bool WaitForWindowGone(HWND window) {
  for (int poll = 0; poll < kClosePolls && IsWindow(window); ++poll) Sleep(kPollMs);
  return !IsWindow(window);
}

void EndProcess(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  if (!process) return;
  TerminateProcess(process, 0);
  WaitForSingleObject(process, 1500);
  CloseHandle(process);
}

// How a start that closed the old window comes out: owning the mutex, beaten by another start, with the
// mutex still held by a process without a window, or with the old window still there.
enum class Own { Owned, OtherWon, StillHeld, Stayed };

// Whether this start comes to own the mutex, another start shows its window first, or neither in time.
Own WaitToOwn(HANDLE mutex, const wchar_t* windowClass) {
  for (int poll = 0; poll < kOwnPolls; ++poll) {
    DWORD wait = WaitForSingleObject(mutex, kPollMs);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return Own::Owned;
    if (FindWindowW(windowClass, nullptr)) return Own::OtherWon;
  }
  return Own::StillHeld;
}

// A start that goes on without the mutex takes a second, named guard first, so that of the starts made
// together beside a holder without a window exactly one shows its window. The guard is held by a start that
// is still starting or runs (the others give up once its window shows), or is free again once it ended.
// A guard whose holder shows no window in time is not a start of ours: this start gives up rather than run
// beside the others that wait on it.
enum class Guard { Taken, OtherWon, HeldWithoutWindow };

Guard TakeGuard(const wchar_t* mutexName, const wchar_t* windowClass) {
  std::wstring name = std::wstring(mutexName) + L".Unowned";
  HANDLE guard = CreateMutexW(nullptr, TRUE, name.c_str());
  if (!guard) return Guard::Taken;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return Guard::Taken;
  Own own = WaitToOwn(guard, windowClass);
  if (own == Own::Owned) return Guard::Taken;
  CloseHandle(guard);
  return own == Own::OtherWon ? Guard::OtherWon : Guard::HeldWithoutWindow;
}

}  // namespace

SingleInstanceResult TakeSingleInstance(const SingleInstanceRule& rule) {
  SingleInstanceResult result;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, rule.mutexName);
  if (!mutex || GetLastError() != ERROR_ALREADY_EXISTS) {
    result.run = true;
    return result;
  }
  result.replaced = true;
  bool owned = false;
  HWND window = WaitForHolderWindow(mutex, rule.windowClass, &owned);
  if (owned) {
    result.run = true;
    return result;
  }
  if (window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitForWindowGone(window) && pid != 0) {
      if (rule.mayEnd(pid)) {
        EndProcess(pid);
      } else {
        result.skippedPid = pid;
      }
    }
    Own own = IsWindow(window) ? Own::Stayed : WaitToOwn(mutex, rule.windowClass);
    result.run = own == Own::Owned || own == Own::StillHeld;
    result.unowned = own == Own::StillHeld;
    result.otherWon = own == Own::OtherWon;
    if (own == Own::Stayed) result.stayedPid = pid;
  } else {  // a holder without a window: this start goes on beside it
    result.run = result.unowned = true;
  }
  if (result.unowned) {
    Guard guard = TakeGuard(rule.mutexName, rule.windowClass);
    if (guard != Guard::Taken) {
      result.run = result.unowned = false;
      result.otherWon = guard == Guard::OtherWon;
      result.guardHeld = guard == Guard::HeldWithoutWindow;
    }
  }
  if (!result.run) CloseHandle(mutex);
  return result;
}

std::wstring SingleInstanceNote(const SingleInstanceResult& result, DWORD pid) {
  std::wstring self = L"pid=" + std::to_wstring(pid);
  if (result.unowned) return self + L" goes on: instance mutex held without a window";
  if (result.otherWon) return self + L" ends: another start runs";
  if (result.guardHeld) return self + L" ends: instance mutex and guard held without a window";
  if (!result.run) return self + L" ends: pid=" + std::to_wstring(result.stayedPid) + L" did not close";
  return std::wstring();
}
