// SHA-256 of files, as 64 upper-case hexadecimal digits.
#pragma once
#include <windows.h>

#include <string>

// The digest of the open file from its current position; empty when hashing or any read fails.
std::wstring FileDigest(HANDLE file);

// FileDigest of the file at the path (opened with read sharing); empty on any failure.
std::wstring FileDigestOfPath(const std::wstring& path);

// FileDigest of the running program's file; empty on any failure.
std::wstring OwnFileDigest();
