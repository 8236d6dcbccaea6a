// Crash dumps of Lumvex and Orvella, and their upload to CrashUploadUrl.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "common/http_request.h"

// The unhandled-exception filter: a minidump into the crash folder, then pruning to the ten newest.
// Always returns EXCEPTION_EXECUTE_HANDLER.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception);

// Sets the dump tag ("bar", "setup") and installs WriteCrashDump, once per process.
void InstallCrashDumpFilter(const wchar_t* tag);

// Thread procedure: uploads at most three pending dumps when CrashUploadUrl is set; returns 0. Dumps left
// in flight by an earlier run (a run that ended during an upload) go back into the queue first.
DWORD WINAPI CrashUploadThread(LPVOID);

// Bounds of one upload, in milliseconds: WinHTTP's time-outs, and `whole` for the whole request.
struct CrashUploadBounds {
  HttpTimeouts http = {10000, 10000, 30000, 30000};
  int whole = 120000;
};
extern CrashUploadBounds CrashUploadTimeouts;

// "<local application data>\Orvella\crashes", or empty when the folder lookup fails.
std::wstring CrashFolder();
