// Crash dumps of Lumvex and Orvella, and their upload to CrashUploadUrl.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

// The unhandled-exception filter: a minidump into the crash folder, then pruning to the ten newest.
// Always returns EXCEPTION_EXECUTE_HANDLER.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception);

// Sets the dump tag ("bar", "setup") and installs WriteCrashDump, once per process.
void InstallCrashDumpFilter(const wchar_t* tag);

// Thread procedure: uploads at most three pending dumps when CrashUploadUrl is set; returns 0.
DWORD WINAPI CrashUploadThread(LPVOID);

// "<local application data>\Orvella\crashes", or empty when the folder lookup fails.
std::wstring CrashFolder();
