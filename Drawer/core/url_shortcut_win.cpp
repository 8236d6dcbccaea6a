#include <windows.h>

#include <string>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/icon_file_check.h"
#include "Drawer/core/url_shortcut.h"
#include "common/utf.h"

namespace {

bool ReadFileAt(const void* context, uint64_t offset, void* out, size_t n) {
  HANDLE h = const_cast<HANDLE>(context);
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return n <= 0xFFFFFFFFu && ReadFile(h, out, static_cast<DWORD>(n), &got, &at) && got == n;
}

// Whether the icon file is one the platform's extractor may load (its images small, see IconFileIsSound).
bool IconFileLoadable(const std::wstring& file) {
  HANDLE h = OpenForReadKeepAccessTime(file);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool sound = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
               IconFileIsSound(IconFileSource{h, static_cast<uint64_t>(size.QuadPart), ReadFileAt});
  CloseHandle(h);
  if (!sound) AppendLogLine(L"icon file refused " + file);
  return sound;
}

}  // namespace

bool UrlShortcutIconLocation(const std::wstring& path, std::wstring* file, int* index) {
  HANDLE h = OpenForReadKeepAccessTime(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes(kUrlShortcutBytes, '\0');
  DWORD got = 0;
  bool read = ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) != FALSE;
  CloseHandle(h);
  UrlShortcutIcon icon;
  if (!read || !ReadUrlShortcutIcon(reinterpret_cast<const unsigned char*>(bytes.data()), got, AnsiCodePage(), icon)) {
    return false;
  }
  wchar_t expanded[kUrlIconFileLimit + 1] = {};
  DWORD e = ExpandEnvironmentStringsW(icon.file.c_str(), expanded, kUrlIconFileLimit + 1);
  if (e == 0 || e > kUrlIconFileLimit + 1) return false;
  // A web address, a file that is gone or one whose icons are not sound leaves the kind's icon.
  DWORD a = GetFileAttributesW(expanded);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) || !IconFileLoadable(expanded)) return false;
  *file = expanded;
  *index = icon.index;
  return true;
}
