#include "common/single_instance.h"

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

// True once this start owns the mutex; false when another start showed its window first.
bool WaitToOwn(HANDLE mutex, const wchar_t* windowClass) {
  for (int poll = 0; poll < kOwnPolls; ++poll) {
    DWORD wait = WaitForSingleObject(mutex, kPollMs);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return true;
    if (FindWindowW(windowClass, nullptr)) return false;
  }
  return false;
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
    result.run = !IsWindow(window) && WaitToOwn(mutex, rule.windowClass);
  }
  if (!result.run) CloseHandle(mutex);
  return result;
}
