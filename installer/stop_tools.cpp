/*
 * Finds the processes that run an installed tool, asks their main windows to close and terminates
 * those that do not end in time. FindRunning opens a handle for each match, the window callback
 * records in its Running entry whether a close request was posted, and StopRunningTools waits,
 * logs and closes the handles.
 */
#include "installer/stop_tools.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

#include "common/hub.h"
#include "common/process_image.h"

namespace {

// The class of the stand-in that the installer carries for a tool this build does not make.
const wchar_t kStubClass[] = L"OrvellaStubTool";

// Compares full paths without regard to case. An empty image path never matches, so such a process
// is left running.
bool ImageIs(DWORD pid, const std::wstring& expected) {
  std::wstring image = ProcessImagePath(pid);
  return !image.empty() && CompareStringOrdinal(image.c_str(), static_cast<int>(image.size()), expected.c_str(),
                                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

struct Running {
  // Points into the caller's array, which must outlive this entry.
  const ToolToStop* tool = nullptr;
  DWORD pid = 0;
  HANDLE process = nullptr;
  bool asked = false;
};

BOOL CALLBACK PostCloseToMainWindow(HWND window, LPARAM parameter) {
  auto* running = reinterpret_cast<Running*>(parameter);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != running->pid) return TRUE;
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (_wcsicmp(name, running->tool->windowClass) != 0 && _wcsicmp(name, kStubClass) != 0) return TRUE;
  // One successful post is enough; the enumeration goes on to reach further matching windows.
  if (PostMessageW(window, WM_CLOSE, 0, 0)) running->asked = true;
  return TRUE;
}

std::vector<Running> FindRunning(const ToolToStop* tools, int count) {
  std::vector<Running> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    for (int i = 0; i < count; ++i) {
      const ToolToStop& tool = tools[i];
      if (_wcsicmp(entry.szExeFile, tool.exeName) != 0 || !ImageIs(entry.th32ProcessID, tool.installedPath)) continue;
      // The open handle keeps the pid from being reused while windows are matched by it.
      HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
      if (process) found.push_back({&tool, entry.th32ProcessID, process, false});
    }
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

void StopRunningTools(const ToolToStop* tools, int count, unsigned closeMs) {
  std::vector<Running> running = FindRunning(tools, count);
  for (Running& r : running) EnumWindows(PostCloseToMainWindow, reinterpret_cast<LPARAM>(&r));
  // All are asked at once and waited for together, each no longer than the whole bound.
  ULONGLONG deadline = GetTickCount64() + closeMs;
  for (Running& r : running) {
    bool closed = false;
    if (r.asked) {
      ULONGLONG now = GetTickCount64();
      // With closeMs at 3000 and 1200 ms already spent, 1800 ms remain. After the deadline a wait
      // of 0 only tests whether the process has ended.
      DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
      closed = WaitForSingleObject(r.process, left) == WAIT_OBJECT_0;
    }
    // A process without a window to ask comes here directly.
    if (!closed) {
      TerminateProcess(r.process, 0);
      // Termination completes asynchronously, so its end is awaited for up to five seconds.
      WaitForSingleObject(r.process, 5000);
    }
    HubLog(L"stop tool=%ls pid=%lu %ls", r.tool->exeName, static_cast<unsigned long>(r.pid),
           closed ? L"closed" : L"ended");
    CloseHandle(r.process);
  }
}
