// The program file a process runs, for checks before ending another process.
#pragma once
#include <windows.h>

#include <string>

// Full image path of the process (QueryFullProcessImageNameW, any length up to 32767 units), empty when
// it cannot be read.
std::wstring ProcessImagePath(DWORD pid);

// File name part of a path (after the last '\' or '/').
std::wstring FileNameOf(const std::wstring& path);
