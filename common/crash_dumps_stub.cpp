#include "common/crash_dumps.h"

// Stand-in until the crash dumps land: no filter, no upload.
void InstallCrashDumpFilter(const wchar_t*) {}
void StartCrashUpload() {}
