#include "Drawer/core/shell_link_file.h"

#include <windows.h>

#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/icon_file_read.h"
#include "common/utf.h"

bool IsShellLinkPath(const std::wstring& path) {
  size_t dot = FindExtensionDot(path);
  return dot != std::wstring::npos && path.size() - dot == 4 && _wcsicmp(path.c_str() + dot, L".lnk") == 0;
}

namespace {

ShellLinkFacts ReadAndCheck(const std::wstring& path, std::vector<uint8_t>& bytes) {
  HANDLE h = OpenForReadKeepAccessTime(path);
  if (h == INVALID_HANDLE_VALUE) return ShellLinkFacts();
  LARGE_INTEGER size = {};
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

}  // namespace

ShellLinkFacts ReadShellLinkFacts(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  return ReadAndCheck(path, bytes);
}

bool ShellLinkSafeToResolve(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  ShellLinkFacts facts = ReadAndCheck(path, bytes);
  if (facts.sound && facts.namesShortcut) AppendLogLine(L"shortcut chain refused " + path);
  if (!facts.sound || facts.namesShortcut) return false;
  // An icon location the link names is loaded by the shell as it stands: the same check as an
  // internet shortcut's.
  std::wstring named;
  if (facts.iconBlockAt) {
    const uint8_t* p = bytes.data() + facts.iconBlockAt;
    for (size_t i = 0; i < 260 && (p[2 * i] | p[2 * i + 1]); ++i) named += static_cast<wchar_t>(p[2 * i] | p[2 * i + 1] << 8);
  }
  if (named.empty() && facts.iconAt) {
    const char* p = reinterpret_cast<const char*>(bytes.data() + facts.iconAt);
    if (facts.iconWide) {
      for (size_t i = 0; i < facts.iconChars; ++i) {
        named += static_cast<wchar_t>(static_cast<uint8_t>(p[2 * i]) | static_cast<uint8_t>(p[2 * i + 1]) << 8);
      }
    } else {
      named = DecodeCodePage(p, facts.iconChars, AnsiCodePage());
    }
  }
  if (named.empty()) return true;
  wchar_t expanded[kShellLinkPathChars + 1] = {};
  DWORD e = ExpandEnvironmentStringsW(named.c_str(), expanded, kShellLinkPathChars + 1);
  if (e == 0 || e > kShellLinkPathChars + 1) return false;
  DWORD a = GetFileAttributesW(expanded);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return true;  // the shell falls back
  return IconFileLoadable(expanded);
}
