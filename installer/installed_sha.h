// SHA-256 of the installer's own file.
#pragma once
#include <windows.h>

#include <string>

// The digest of the open file as 64 upper-case digits; empty when hashing or any read fails.
std::wstring FileDigest(HANDLE file);

// FileDigest of the running program's file; empty on any failure.
std::wstring OwnFileDigest();
