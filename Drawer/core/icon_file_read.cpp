#include "Drawer/core/icon_file_read.h"

#include <windows.h>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/icon_file_check.h"

namespace {

bool ReadFileAt(const void* context, uint64_t offset, void* out, size_t n) {
  HANDLE h = const_cast<HANDLE>(context);
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return n <= 0xFFFFFFFFu && ReadFile(h, out, static_cast<DWORD>(n), &got, &at) && got == n;
}

}  // namespace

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
