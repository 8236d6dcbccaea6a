/*
 * Reads exact byte counts at absolute offsets through a Windows handle, moving its file pointer,
 * and reports the size of non-empty files.
 */
#include "Drawer/search/read_source_win.h"

bool HandleSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file, pos, nullptr, FILE_BEGIN)) return false;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    // ReadFile takes a 32-bit count, so large requests go in pieces of at most 1 GiB.
    DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    DWORD got = 0;
    if (!ReadFile(file, out, chunk, &got, nullptr) || got != chunk) return false;
    out += got;
    count -= got;
  }
  return true;
}

bool HandleFileSize(HANDLE file, uint64_t& size) {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(file, &s) || s.QuadPart <= 0) return false;
  size = static_cast<uint64_t>(s.QuadPart);
  return true;
}
