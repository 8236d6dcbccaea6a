/*
 * Exports logs and crash dumps by running a hidden PowerShell and judging the outcome by whether
 * the ZIP exists afterwards. The ZIP path, the command line and the PowerShell path are each built
 * first, and an empty string from one of them ends the export before a process is started.
 */
#include "common/diagnostics.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>

#include "common/crash_dumps.h"
#include "common/diagnostics_script.h"
#include "common/hub.h"
#include "common/ui_strings.h"

namespace {

// PowerShell is started by its full path in the system folder, never found through the search path.
std::wstring PowerShellPath() {
  wchar_t system[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  // When the buffer is too small, GetSystemDirectoryW returns the size it needs, so a large result
  // is a failure just like 0.
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return std::wstring(system) + L"\\WindowsPowerShell\\v1.0\\powershell.exe";
}

}  // namespace

std::wstring DiagnosticsZipPath(const std::wstring& desktop) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t path[260];
  // The localized format carries %s for the folder, as wsprintfW reads it (wide).
  int n = wsprintfW(path, Localize(L"%s\\%ls-诊断-%04u%02u%02u-%02u%02u.zip"), L"", HubToolName(Hub.tool), t.wYear,
                    t.wMonth, t.wDay, t.wHour, t.wMinute);
  // Folder and name together may have at most 259 units, which leaves one for the terminator.
  if (n <= 0 || desktop.size() + static_cast<size_t>(n) >= 260) return std::wstring();
  return desktop + path;
}

void ExportDiagnostics() {
  wchar_t desktop[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, desktop))) return;
  std::wstring zip = DiagnosticsZipPath(desktop);
  if (zip.empty()) return;
  std::wstring crashes = CrashFolder();
  std::wstring commandLine = BuildDiagnosticsCommandLine(Hub.exeFolder, crashes, zip);
  if (commandLine.empty()) {
    HubLog(L"diag: command line too long");
    return;
  }
  std::wstring powershell = PowerShellPath();
  if (powershell.empty()) return;

  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // SEE_MASK_NOCLOSEPROCESS is what returns the process handle needed for the wait below.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
  info.lpFile = powershell.c_str();
  info.lpParameters = commandLine.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) return;
  // The call can succeed without giving a handle, and then there is nothing to wait for.
  if (!info.hProcess) return;
  // The wait only bounds this call: a PowerShell still running after 30 s is not ended.
  WaitForSingleObject(info.hProcess, 30000);
  CloseHandle(info.hProcess);
  if (GetFileAttributesW(zip.c_str()) == INVALID_FILE_ATTRIBUTES) {
    HubLog(L"diag: nothing to export");
  } else {
    HubLog(L"diag: exported to desktop");
  }
}
