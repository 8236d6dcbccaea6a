/*
 * Reads at a 64-bit offset carried in an OVERLAPPED, so the caller need not seek first.
 */
#include "common/handle_read.h"

#include <windows.h>

bool ReadHandleAt(const void* context, uint64_t offset, void* out, size_t n) {
  HANDLE h = const_cast<HANDLE>(context);
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // A short read, as at the end of the file, counts as failure.
  return n <= 0xFFFFFFFFu && ReadFile(h, out, static_cast<DWORD>(n), &got, &at) && got == n;
}
