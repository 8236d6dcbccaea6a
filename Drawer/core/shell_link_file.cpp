#include "Drawer/core/shell_link_file.h"

#include <windows.h>

#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/file_types.h"

bool IsShellLinkPath(const std::wstring& path) {
  size_t dot = FindExtensionDot(path);
  return dot != std::wstring::npos && path.size() - dot == 4 && _wcsicmp(path.c_str() + dot, L".lnk") == 0;
}

ShellLinkFacts ReadShellLinkFacts(const std::wstring& path) {
  HANDLE h = OpenForReadKeepAccessTime(path);
  if (h == INVALID_HANDLE_VALUE) return ShellLinkFacts();
  LARGE_INTEGER size = {};
  std::vector<uint8_t> bytes;
  if (GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= static_cast<LONGLONG>(kShellLinkBytesMax)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() && (!ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                           got != bytes.size())) {
      bytes.clear();
    }
  }
  CloseHandle(h);
  ShellLinkFacts facts = CheckShellLink(bytes.data(), bytes.size());
  if (!facts.sound) AppendLogLine(L"shortcut refused " + path);
  return facts;
}

bool ShellLinkSafeToResolve(const std::wstring& path) {
  ShellLinkFacts facts = ReadShellLinkFacts(path);
  if (facts.sound && facts.namesShortcut) AppendLogLine(L"shortcut chain refused " + path);
  return facts.sound && !facts.namesShortcut;
}
