// Writing a whole buffer to a file handle.
#pragma once
#include <windows.h>

// Writes all `size` bytes. False on any failure, with the cause in GetLastError: a write that stops
// short without an error of its own leaves ERROR_DISK_FULL there, the one cause a file write has for it.
bool WriteWhole(HANDLE file, const void* data, DWORD size);
