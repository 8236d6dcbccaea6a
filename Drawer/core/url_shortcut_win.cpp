/*
 * Reads the start of the shortcut, has ReadUrlShortcutIcon parse just the bytes that arrived,
 * expands the location and hands it out only if it names a loadable file; each false return leaves
 * both outputs untouched.
 */
#include <windows.h>

#include <string>

#include "Drawer/core/access_time.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/icon_file_read.h"
#include "Drawer/core/url_shortcut.h"
#include "common/utf.h"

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
  // The count includes the terminator: 0 is a failure, and more than 1025 means the text did not
  // fit, so the buffer must not be used.
  if (e == 0 || e > kUrlIconFileLimit + 1) return false;
  // A web address, a file that is gone or one whose icons are not sound leaves the kind's icon.
  DWORD a = PathAttributes(expanded);
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY) || !IconFileLoadable(expanded)) return false;
  *file = expanded;
  *index = icon.index;
  return true;
}
