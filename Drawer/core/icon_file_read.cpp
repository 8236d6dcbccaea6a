/*
 * Opens a file that is to supply an icon and runs the icon check over its handle; a separate test
 * tells by extension alone which files bring their own icon.
 */
#include "Drawer/core/icon_file_read.h"

#include <windows.h>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/icon_file_check.h"
#include "common/handle_read.h"

bool IconFileLoadable(const std::wstring& file) {
  HANDLE h = OpenForReadKeepAccessTime(file);
  // A file that cannot be opened returns here, without the log line below.
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool sound = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
               IconFileIsSound(IconFileSource{h, static_cast<uint64_t>(size.QuadPart), ReadHandleAt});
  CloseHandle(h);
  if (!sound) AppendLogLine(L"icon file refused " + file);
  return sound;
}

// The file is not opened, so its contents play no part in the answer.
bool CarriesOwnIcon(const std::wstring& path) {
  size_t dot = FindExtensionDot(path);
  if (dot == std::wstring::npos) return false;
  const wchar_t* ext = path.c_str() + dot + 1;
  for (const wchar_t* own : {L"exe", L"dll", L"ico", L"cur", L"ani", L"scr", L"cpl", L"ocx"}) {
    if (_wcsicmp(ext, own) == 0) return true;
  }
  return false;
}
