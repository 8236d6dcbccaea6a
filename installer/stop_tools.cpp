#include "installer/stop_tools.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

namespace {

const DWORD kCloseWaitMs = 2000;

bool ImageIs(DWORD pid, const std::wstring& expected) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  wchar_t image[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  BOOL ok = QueryFullProcessImageNameW(process, 0, image, &size);
  CloseHandle(process);
  return ok && CompareStringOrdinal(image, static_cast<int>(size), expected.c_str(), static_cast<int>(expected.size()),
                                    TRUE) == CSTR_EQUAL;
}

BOOL CALLBACK CloseWindowOfProcess(HWND window, LPARAM param) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == static_cast<DWORD>(param)) PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

void TerminateProcessesByName(const wchar_t* exeName, const std::wstring& installedPath) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  std::vector<HANDLE> ours;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more && ours.size() < 64; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, exeName) != 0 || !ImageIs(entry.th32ProcessID, installedPath)) continue;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    EnumWindows(CloseWindowOfProcess, static_cast<LPARAM>(entry.th32ProcessID));
    ours.push_back(process);
  }
  CloseHandle(snapshot);
  DWORD start = GetTickCount();
  for (HANDLE process : ours) {
    DWORD spent = GetTickCount() - start;
    DWORD left = spent < kCloseWaitMs ? kCloseWaitMs - spent : 0;
    if (WaitForSingleObject(process, left) != WAIT_OBJECT_0) TerminateProcess(process, 0);
    CloseHandle(process);
  }
}
