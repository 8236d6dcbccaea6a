// The file-system calls of the drawer, each reaching the exact name it is given: a name that ends in
// a dot or a blank, and a path too long for the usual form, is passed in its long form, which the
// system neither trims nor limits. The usual path is passed as it is, with no copy.
#pragma once
#include <windows.h>

#include <string>

DWORD PathAttributes(const std::wstring& path);
BOOL PathAttributesEx(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA* data);
BOOL PathAttributesEx(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* data);
BOOL SetPathAttributes(const std::wstring& path, DWORD attributes);
// FindFirstFileExW over the entries of `folder` that match `pattern` (FindExInfoBasic, large fetch).
HANDLE FindFolderEntries(const std::wstring& folder, const wchar_t* pattern, WIN32_FIND_DATAW* found);
HANDLE OpenPath(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
HANDLE OpenPath(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
BOOL CreateFolderAt(const std::wstring& path);
BOOL RemoveFolderAt(const std::wstring& path);
BOOL DeleteFileAt(const std::wstring& path);
// Moves `from` to `to`; fails with ERROR_ALREADY_EXISTS (or ERROR_FILE_EXISTS) where `to` exists.
BOOL MovePathNoReplace(const std::wstring& from, const std::wstring& to);
// Moves `from` over `to`, written through.
BOOL MovePathReplacing(const std::wstring& from, const std::wstring& to);
// CopyFileW into a new file: never over an existing one.
BOOL CopyFileNoReplace(const std::wstring& from, const std::wstring& to);
