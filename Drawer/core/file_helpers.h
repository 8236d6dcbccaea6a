// File and folder helpers that need the system.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// SHGetKnownFolderPath with flags 0; empty on failure.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id);
// 0 when a new file may be moved over `path`: it is missing, or it is not read-only and opens for
// writing while others read it. Otherwise the error that forbids it (ERROR_ACCESS_DENIED when read-only).
DWORD ReplaceBlockedError(const std::wstring& path);

// The file writes of an atomic replace; tests put failing ones in.
struct FileWriteSeam {
  // Writes all `size` bytes; false on any failure, its cause in GetLastError (a short write: ERROR_DISK_FULL).
  bool (*write)(HANDLE file, const void* data, DWORD size);
  // Moves the finished temporary file over the old one.
  bool (*replace)(const wchar_t* temporary, const wchar_t* target);
};
extern const FileWriteSeam kRealFileWrites;
// Replaces `path` by `parts`, each written on its own: when ReplaceBlockedError allows it, into path + ".tmp",
// every write checked, flushed, then moved over `path`. False leaves the old file as it was and removes the
// temporary; `error` (when given) then holds the error that stopped it.
bool ReplaceFileAtomically(const std::wstring& path, std::initializer_list<std::string_view> parts, DWORD* error,
                           const FileWriteSeam& files = kRealFileWrites);
