// File and folder helpers that need the system.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <string>

// SHGetKnownFolderPath with flags 0; empty on failure.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id);
