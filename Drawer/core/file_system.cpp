#include "Drawer/core/file_system.h"

#include "Drawer/core/locations.h"
#include "common/long_path.h"

DWORD PathAttributes(const std::wstring& path) { return GetFileAttributesW(ExactPathForm(path).c_str()); }

BOOL PathAttributesEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA* data) {
  return GetFileAttributesExW(ExactPathForm(path).c_str(), GetFileExInfoStandard, data);
}

BOOL SetPathAttributes(const std::wstring& path, DWORD attributes) {
  return SetFileAttributesW(ExactPathForm(path).c_str(), attributes);
}

HANDLE FindFolderEntries(const std::wstring& folder, const wchar_t* pattern, WIN32_FIND_DATAW* found) {
  // The pattern's own dot (as in "*.lnk") is no part of a name: only the folder decides the form.
  std::wstring path = JoinPath(folder, pattern);
  if (HasPartEndingInDotOrBlank(folder.c_str())) path = LongPathForm(path);
  return FindFirstFileExW(path.c_str(), FindExInfoBasic, found, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

HANDLE OpenPath(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  return CreateFileW(ExactPathForm(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

BOOL CreateFolderAt(const std::wstring& path) { return CreateDirectoryW(ExactPathForm(path).c_str(), nullptr); }

BOOL RemoveFolderAt(const std::wstring& path) { return RemoveDirectoryW(ExactPathForm(path).c_str()); }

BOOL DeleteFileAt(const std::wstring& path) { return DeleteFileW(ExactPathForm(path).c_str()); }

BOOL MovePathNoReplace(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(ExactPathForm(from).c_str(), ExactPathForm(to).c_str(), 0);
}

BOOL MovePathReplacing(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(ExactPathForm(from).c_str(), ExactPathForm(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL CopyFileNoReplace(const std::wstring& from, const std::wstring& to) {
  return CopyFileW(ExactPathForm(from).c_str(), ExactPathForm(to).c_str(), TRUE);
}
