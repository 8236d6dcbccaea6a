#include "Drawer/core/single_instance.h"

#include <windows.h>

#include <string>

#include "common/process_image.h"
#include "Drawer/core/text_helpers.h"

namespace {

const wchar_t kMutexName[] = L"Caskel.SingleInstance";
const wchar_t kImageName[] = L"Caskel.exe";

HWND FindRunningWindow() {
  for (int attempt = 0; attempt < 15; ++attempt) {
    HWND window = FindWindowW(L"CASKEL", nullptr);
    if (window) return window;
    Sleep(40);
  }
  return nullptr;
}

bool WaitForWindowGone(HWND window) {
  for (int poll = 0; poll < 24 && IsWindow(window); ++poll) Sleep(50);
  return !IsWindow(window);
}

}  // namespace

bool ProcessIsDrawer(unsigned long pid) {
  std::wstring image = ProcessImagePath(pid);
  return !image.empty() && WideCompareNoCase(FileNameOf(image), kImageName) == 0;
}

bool ReplaceRunningInstance(bool* replaced, unsigned long* skippedPid) {
  *replaced = false;
  *skippedPid = 0;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kMutexName);  // held until the process ends
  if (GetLastError() != ERROR_ALREADY_EXISTS) return true;

  HWND window = FindRunningWindow();
  if (window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!WaitForWindowGone(window) && pid != 0) {
      // Only a drawer is ended; another program that took the class name is left alone.
      if (ProcessIsDrawer(pid)) {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        if (process) {
          TerminateProcess(process, 0);
          WaitForSingleObject(process, 1500);
          CloseHandle(process);
        }
      } else {
        *skippedPid = pid;
      }
    }
    if (IsWindow(window)) {
      if (mutex) CloseHandle(mutex);
      return false;
    }
  }
  *replaced = true;
  return true;
}
