#include "installer/stop_tools.h"

#include <windows.h>
#include <tlhelp32.h>

#include "common/process_image.h"

namespace {

bool ImageIs(DWORD pid, const std::wstring& expected) {
  std::wstring image = ProcessImagePath(pid);
  return !image.empty() && CompareStringOrdinal(image.c_str(), static_cast<int>(image.size()), expected.c_str(),
                                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

void TerminateProcessesByName(const wchar_t* exeName, const std::wstring& installedPath) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, exeName) != 0 || !ImageIs(entry.th32ProcessID, installedPath)) continue;
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    TerminateProcess(process, 0);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}
