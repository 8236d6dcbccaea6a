// Tags and upload addresses of the crash dumps (no system calls).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The text between the first and the second "-" of a dump's file name; "unknown" with fewer than two dashes.
std::wstring CrashTagFromFileName(const std::wstring& fileName);

// Percent-encodes everything but letters, digits and "-._~" (UTF-16 in, UTF-8 bytes encoded).
std::wstring PercentEncode(const std::wstring& text);

// The upload address: base, "?tag=", the encoded tag, "&ver=1.8.0".
std::wstring CrashUploadAddress(const std::wstring& base, const std::wstring& tag);

// True for "localhost", a 127.x.x.x dotted quad and "::1" (with or without brackets).
bool IsLoopbackHost(const std::wstring& host);
