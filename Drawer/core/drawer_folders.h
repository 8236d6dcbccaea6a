// The drawer folders, their scan into items and drawers, and the folder watcher.
#pragma once
#include <cstdint>
#include <string>

void RescanDrawer();
// Last-write time as a 64-bit FILETIME, 0 when not available.
uint64_t GetLastWriteTimeCached(const std::wstring& path);
void StartFolderWatch();
void StopFolderWatch();
