// Reading user files without changing their last-access time.
#pragma once
#include <windows.h>

#include <string>

// Opens for reading and keeps the system from updating the last-access time through this handle.
// INVALID_HANDLE_VALUE on failure; the caller closes it.
HANDLE OpenForReadKeepAccessTime(const std::wstring& path);
