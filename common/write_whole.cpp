/*
 * Repeats WriteFile until the buffer is used up, continuing after partial writes.
 */
#include "common/write_whole.h"

bool WriteWhole(HANDLE file, const void* data, DWORD size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    // Cleared so that an older error is not reported as this write's.
    SetLastError(0);
    BOOL ok = WriteFile(file, at, size, &written, nullptr);
    if (!ok || written == 0 || written > size) {
      DWORD error = ok ? 0 : GetLastError();
      SetLastError(error ? error : ERROR_DISK_FULL);
      return false;
    }
    at += written;
    size -= written;
  }
  return true;
}
