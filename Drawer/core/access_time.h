// Reading user files without changing their last-access time.
#pragma once
#include <windows.h>

#include <string>

// Opens for reading and keeps the system from updating the last-access time through this handle.
// Where attributes cannot be written (access denied, write-protected) it opens for reading only and the
// access time is not kept. INVALID_HANDLE_VALUE on failure; the caller closes it.
HANDLE OpenForReadKeepAccessTime(const std::wstring& path);

// The open behind OpenForReadKeepAccessTime (CreateFileW, existing files, all sharing); tests stand in
// for a medium that refuses some access.
extern HANDLE (*AccessTimeOpen)(const wchar_t* path, DWORD access);

// While at least one guard for a path lives, its last-access time from before the first guard is kept
// and written back when the last one ends, unless the user opened the item in the meantime.
class AccessTimeGuard {
 public:
  explicit AccessTimeGuard(const std::wstring& path);
  ~AccessTimeGuard();
  AccessTimeGuard(const AccessTimeGuard&) = delete;
  AccessTimeGuard& operator=(const AccessTimeGuard&) = delete;

 private:
  std::wstring path_;
};

// The user opened the item through the drawer: its guard leaves the new access time in place.
void MarkUserOpened(const std::wstring& path);
