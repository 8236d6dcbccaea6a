// File and folder helpers that need the system.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <string>

// SHGetKnownFolderPath with flags 0; empty on failure.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id);

// Seeks from the start and reads exactly `count` bytes; false on a short read.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, uint32_t count);
