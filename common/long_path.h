// Paths beyond MAX_PATH (no system calls).
#pragma once
#include <string>

// The form of an absolute path that the file functions accept beyond 260 units: "\\?\C:\..." for a drive
// path and "\\?\UNC\server\share\..." for a share, "/" written as "\". A path already in that form, a
// relative one and one with "." or ".." segments (which that form would not resolve) stay as they are.
std::wstring LongPathForm(const std::wstring& path);

// True when a part of the path ends in "." or " ": the usual form drops those, and so opens another
// name or none.
bool HasPartEndingInDotOrBlank(const wchar_t* path);
// The form that reaches a file by its exact name: LongPathForm when HasPartEndingInDotOrBlank, else
// the path as it is.
std::wstring ExactPathForm(const std::wstring& path);
// ExactPathForm without a copy for the usual path: `path` itself, or its long form kept in `held`.
const wchar_t* ExactPath(const wchar_t* path, std::wstring& held);
// The form a file-system call takes for `path`: ExactPath, and the long form once the path is longer than
// the usual form reaches (MAX_PATH less the 12 units a new folder keeps for its entries).
const wchar_t* FileCallPath(const wchar_t* path, std::wstring& held);
std::wstring FileCallPathForm(const std::wstring& path);
