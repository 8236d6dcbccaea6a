#include "tabsbar/single_instance.h"

#include <windows.h>

#include "tabsbar/bar_config.h"
#include "tabsbar/tab_rows.h"
#include "tabsbar/window_query.h"

namespace {

// Only a process whose image is a Lumvex.exe is ended.
bool ProcessIsBar(DWORD pid) {
  std::wstring path = Query.processImagePath(pid);
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  return !name.empty() && CompareNoCase(name, L"Lumvex.exe") == 0;
}

}  // namespace

bool ReplaceRunningBar() {
  CreateMutexW(nullptr, TRUE, L"Local\\Lumvex.SingleInstance");  // held until the process ends
  if (GetLastError() != ERROR_ALREADY_EXISTS) return true;
  HWND window = FindWindowW(L"LumvexWindow", nullptr);
  if (!window) return true;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  PostMessageW(window, WM_CLOSE, 0, 0);
  for (int poll = 0; poll < 24 && IsWindow(window); ++poll) Sleep(50);
  if (IsWindow(window) && pid != 0 && ProcessIsBar(pid)) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (process) {
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 1500);
      CloseHandle(process);
    }
  }
  return !IsWindow(window);
}
