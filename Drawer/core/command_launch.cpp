/*
 * Finds the program a command line names and starts it; kProgramFiles gives the command parser its
 * access to the disk and PATH. OpenWithTypeCommand chains the steps: look up the type's command,
 * expand its variables, place the path, find the program, start it.
 */
#include "Drawer/core/command_launch.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "Drawer/core/file_system.h"
#include "Drawer/core/command_template.h"
#include "common/long_path.h"

namespace {

bool IsFile(const std::wstring& path) {
  DWORD a = PathAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A bare program name is looked up on PATH only, never in the current folder.
std::wstring OnSearchPath(const std::wstring& name) {
  wchar_t searchPath[8192] = {};
  DWORD n = GetEnvironmentVariableW(L"PATH", searchPath, 8192);
  // 8192 or more means PATH did not fit; nothing is searched then, rather than a part of it.
  if (n == 0 || n >= 8192) return std::wstring();
  wchar_t found[MAX_PATH] = {};
  // Relative entries are dropped: of tools;C:\bin only C:\bin is searched, since tools would
  // depend on the current folder.
  std::wstring folders = FullPathFolders(searchPath);
  if (folders.empty()) return std::wstring();
  DWORD got = SearchPathW(folders.c_str(), name.c_str(), L".exe", MAX_PATH, found, nullptr);
  if (got == 0 || got >= MAX_PATH || !IsFile(found)) return std::wstring();
  return found;
}

const ProgramFiles kProgramFiles = {IsFile, OnSearchPath};

std::wstring ExpandEnvironment(const std::wstring& text) {
  DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  // The first call returns the length with its terminator. Past 32768, or when the second call no
  // longer fits, the text comes back unexpanded.
  if (n == 0 || n > 32768) return text;
  std::vector<wchar_t> out(n + 1);
  DWORD got = ExpandEnvironmentStringsW(text.c_str(), out.data(), n + 1);
  if (got == 0 || got > n + 1) return text;
  return out.data();
}

}  // namespace

bool FindLaunchProgram(const std::wstring& line, std::wstring* program, std::wstring* launchLine) {
  return ResolveCommandProgram(line, kProgramFiles, program, launchLine);
}

DWORD StartProgram(const std::wstring& program, const std::wstring& launchLine, DWORD* pid) {
  // CreateProcessW may write into the command line, so it gets a terminated buffer of its own.
  std::vector<wchar_t> line(launchLine.begin(), launchLine.end());
  line.push_back(0);
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    DWORD error = GetLastError();
    // 0 is the success value, so a failure without a code still needs one.
    return error ? error : ERROR_FILE_NOT_FOUND;
  }
  *pid = pi.dwProcessId;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}

bool ShellWouldRewriteName(const std::wstring& path) {
  if (HasPartEndingInDotOrBlank(path.c_str())) return true;
  // 100%.txt expands to itself and gives false; %TEMP%.txt changes when TEMP is set and gives
  // true.
  return path.find(L'%') != std::wstring::npos && ExpandEnvironment(path) != path;
}

DWORD OpenWithTypeCommand(const std::wstring& path) {
  const wchar_t* extension = PathFindExtensionW(path.c_str());
  if (!extension || !*extension) return SE_ERR_NOASSOC;
  wchar_t command[1024] = {};
  DWORD size = 1024;
  // ASSOCF_NOTRUNCATE makes a command longer than the buffer fail instead of being run cut short.
  if (FAILED(AssocQueryStringW(ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND, extension, L"open", command, &size))) {
    return SE_ERR_NOASSOC;
  }
  command[1023] = 0;
  // Variables in the registered command are the handler's own; the path goes in after them.
  std::wstring line = ExpandOpenCommand(ExpandEnvironment(command), path);
  std::wstring program, launchLine;
  if (!FindLaunchProgram(line, &program, &launchLine)) return ERROR_FILE_NOT_FOUND;
  DWORD pid = 0;
  return StartProgram(program, launchLine, &pid);
}
