// The drawer's own log.txt beside drawers.ini, and its crash lines.
#pragma once
#include <windows.h>

#include <string>

const DWORD kLogLimitBytes = 2 * 1024 * 1024;

// One line "[hh:mm:ss] text" CR LF in UTF-16LE; nothing while IniPath is empty; failures are silent.
// A line is written whole or not at all: what a short or failed write left of it is cut off again.
void AppendLogLine(const std::wstring& text);

// The write of a log line (WriteFile); tests put short and failing writes in.
extern BOOL (*LogFileWrite)(HANDLE file, const void* data, DWORD size, DWORD* written);

// Full path of log.txt, empty when there is no data folder.
std::wstring LogFilePath();

// Offset of an address from the base of the module holding it, 0 when no module holds it.
unsigned long long ModuleOffset(const void* address);

// The unhandled-exception filter: logs the fault and up to 16 return addresses, then ends the process.
LONG WINAPI CrashLogFilter(EXCEPTION_POINTERS* info);
