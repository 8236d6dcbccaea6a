#include "Drawer/core/shell_link_file.h"

#include <windows.h>

#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/file_system.h"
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

namespace {

std::wstring LinkString(const std::vector<uint8_t>& bytes, size_t at, size_t chars, bool wide) {
  std::wstring out;
  if (at == 0 || chars == 0) return out;
  const uint8_t* p = bytes.data() + at;
  if (wide) {
    for (size_t i = 0; i < chars; ++i) out += static_cast<wchar_t>(p[2 * i] | p[2 * i + 1] << 8);
    return out;
  }
  return DecodeCodePage(reinterpret_cast<const char*>(p), chars, AnsiCodePage());
}

// The file the shell takes the link's icon from: the icon location it names, else its target.
std::wstring IconSourceOf(const std::wstring& path, const std::vector<uint8_t>& bytes, const ShellLinkFacts& facts) {
  std::wstring named;
  if (facts.iconBlockAt) {
    const uint8_t* p = bytes.data() + facts.iconBlockAt;
    for (size_t i = 0; i < 260 && (p[2 * i] | p[2 * i + 1]); ++i) named += static_cast<wchar_t>(p[2 * i] | p[2 * i + 1] << 8);
  }
  if (named.empty()) named = LinkString(bytes, facts.iconAt, facts.iconChars, facts.iconWide);
  if (!named.empty()) return named;
  std::wstring target = LinkString(bytes, facts.localAt, facts.localChars, facts.localWide);
  if (!target.empty()) {
    std::wstring suffix = LinkString(bytes, facts.suffixAt, facts.suffixChars, false);
    if (!suffix.empty() && target.back() != L'\\') target += L'\\';
    target += suffix;
  } else {
    target = LinkString(bytes, facts.relativeAt, facts.relativeChars, facts.relativeWide);
    size_t slash = path.find_last_of(L'\\');
    if (target.empty() || slash == std::wstring::npos) return std::wstring();
    target = path.substr(0, slash + 1) + target;
  }
  // Only a target that carries icons of its own gives the link its icon; any other shows its type's.
  return CarriesOwnIcon(target) ? target : std::wstring();
}

DWORD GateOf(const std::wstring& path, const ShellLinkFacts& facts) {
  if (!facts.sound) return ERROR_BAD_FORMAT;
  if (facts.namesShortcut) {
    AppendLogLine(L"shortcut chain refused " + path);
    return ERROR_CANT_RESOLVE_FILENAME;
  }
  return 0;
}

}  // namespace

unsigned long ShellLinkRefusal(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  return GateOf(path, ReadAndCheck(path, bytes));
}

bool ShellLinkSafeToResolve(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  ShellLinkFacts facts = ReadAndCheck(path, bytes);
  if (GateOf(path, facts) != 0) return false;
  // The icon file is loaded by the shell as it stands: the same check as an internet shortcut's.
  std::wstring named = IconSourceOf(path, bytes, facts);
  if (named.empty()) return true;
  wchar_t expanded[kShellLinkPathChars + 1] = {};
  DWORD e = ExpandEnvironmentStringsW(named.c_str(), expanded, kShellLinkPathChars + 1);
  if (e == 0 || e > kShellLinkPathChars + 1) return false;
  DWORD a = PathAttributes(expanded);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return true;  // the shell falls back
  return IconFileLoadable(expanded);
}
