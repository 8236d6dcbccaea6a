// Names, tags, addresses and the pruning choice of the crash dumps (no system calls).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// "<folder>\Orvella-<tag>-YYYYMMDD-HHMMSS.dmp"
std::wstring CrashDumpFileName(const std::wstring& folder, const std::wstring& tag, unsigned year, unsigned month,
                               unsigned day, unsigned hour, unsigned minute, unsigned second);

// The text between the first and the second "-" of a dump's file name; "unknown" with fewer than two dashes.
std::wstring CrashTagFromFileName(const std::wstring& fileName);

// Percent-encodes everything but letters, digits and "-._~" (UTF-16 in, UTF-8 bytes encoded).
std::wstring PercentEncode(const std::wstring& text);

// The upload address: base, "?tag=", the encoded tag, "&ver=1.8.0".
std::wstring CrashUploadAddress(const std::wstring& base, const std::wstring& tag);

// True for "localhost", a 127.x.x.x dotted quad and "::1" (with or without brackets).
bool IsLoopbackHost(const std::wstring& host);

struct DumpFileEntry {
  std::wstring name;
  uint64_t lastWrite = 0;
};

// Names to delete so that at most `keep` dumps remain: the oldest first, the first listed among equal
// times, at most `maxDeletions`.
std::vector<std::wstring> DumpsToPrune(const std::vector<DumpFileEntry>& dumps, size_t keep, size_t maxDeletions);
