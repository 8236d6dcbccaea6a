// Paths beyond MAX_PATH (no system calls).
#pragma once
#include <string>

// The form of an absolute path that the file functions accept beyond 260 units: "\\?\C:\..." for a drive
// path and "\\?\UNC\server\share\..." for a share, "/" written as "\". A path already in that form, a
// relative one and one with "." or ".." segments (which that form would not resolve) stay as they are.
std::wstring LongPathForm(const std::wstring& path);

// The form that reaches a file by its exact name: LongPathForm when a part of the path ends in "." or
// " " (the usual form drops them, and so another name or none is opened), else the path as it is.
std::wstring ExactPathForm(const std::wstring& path);
