// File and folder helpers that need the system.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <string>

// SHGetKnownFolderPath with flags 0; empty on failure.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id);
// 0 when a new file may be moved over `path`: it is missing, or it is not read-only and opens for
// writing while others read it. Otherwise the error that forbids it (ERROR_ACCESS_DENIED when read-only).
DWORD ReplaceBlockedError(const std::wstring& path);
