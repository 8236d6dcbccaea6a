/*
 * Puts thin wrappers around the Win32 file calls, each passing its path through FileCallPath
 * first. Results and GetLastError are those of the system call, and handles belong to the caller,
 * who must close them. Each wrapper keeps a local string for the converted path, because the
 * pointer handed to the system may point into it and must stay valid until the call returns.
 */
#include "Drawer/core/file_system.h"

#include "Drawer/core/locations.h"
#include "common/long_path.h"

DWORD PathAttributes(const std::wstring& path) {
  std::wstring held;
  return GetFileAttributesW(FileCallPath(path.c_str(), held));
}

BOOL PathAttributesEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return PathAttributesEx(path.c_str(), data);
}

BOOL PathAttributesEx(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  std::wstring held;
  return GetFileAttributesExW(FileCallPath(path, held), GetFileExInfoStandard, data);
}

// The given attributes replace the settable ones already there, so a caller changing one flag must
// pass the others too.
BOOL SetPathAttributes(const std::wstring& path, DWORD attributes) {
  std::wstring held;
  return SetFileAttributesW(FileCallPath(path.c_str(), held), attributes);
}

HANDLE FindFolderEntries(const std::wstring& folder, const wchar_t* pattern, WIN32_FIND_DATAW* found) {
  // The pattern's own dot (as in "*.lnk") is no part of a name: only the folder decides the form.
  std::wstring path = JoinPath(folder, pattern);
  // MAX_PATH is 260, so a joined path of 247 characters stays as it is and one of 248 takes the
  // long form.
  if (HasPartEndingInDotOrBlank(folder.c_str()) || path.size() >= MAX_PATH - 12) path = LongPathForm(path);
  return FindFirstFileExW(path.c_str(), FindExInfoBasic, found, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

HANDLE OpenPath(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return OpenPath(path.c_str(), access, share, disposition, flags);
}

HANDLE OpenPath(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  std::wstring held;
  // The flags argument carries both attributes and open flags. Opening a folder needs
  // FILE_FLAG_BACKUP_SEMANTICS among them.
  return CreateFileW(FileCallPath(path, held), access, share, nullptr, disposition, flags, nullptr);
}

BOOL CreateFolderAt(const std::wstring& path) {
  std::wstring held;
  return CreateDirectoryW(FileCallPath(path.c_str(), held), nullptr);
}

BOOL RemoveFolderAt(const std::wstring& path) {
  std::wstring held;
  // The system removes only an empty folder; its contents must go first.
  return RemoveDirectoryW(FileCallPath(path.c_str(), held));
}

BOOL DeleteFileAt(const std::wstring& path) {
  std::wstring held;
  return DeleteFileW(FileCallPath(path.c_str(), held));
}

BOOL MovePathNoReplace(const std::wstring& from, const std::wstring& to) {
  // Both pointers are in use during one call, so each path needs its own string.
  std::wstring heldFrom, heldTo;
  // Without MOVEFILE_COPY_ALLOWED a file is not moved to another volume: the call fails instead of
  // copying.
  return MoveFileExW(FileCallPath(from.c_str(), heldFrom), FileCallPath(to.c_str(), heldTo), 0);
}

BOOL MovePathReplacing(const std::wstring& from, const std::wstring& to) {
  std::wstring heldFrom, heldTo;
  return MoveFileExW(FileCallPath(from.c_str(), heldFrom), FileCallPath(to.c_str(), heldTo),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL CopyFileNoReplace(const std::wstring& from, const std::wstring& to) {
  std::wstring heldFrom, heldTo;
  // TRUE makes the copy fail when the target exists.
  return CopyFileW(FileCallPath(from.c_str(), heldFrom), FileCallPath(to.c_str(), heldTo), TRUE);
}
