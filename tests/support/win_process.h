// Helpers for tests that run the real programs under Wine: start, find windows, wait, read files.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Folder of the running test executable (the build's bin folder).
std::wstring BinFolder();

struct Process {
  HANDLE handle = nullptr;
  DWORD pid = 0;
};

// Starts `exe` with the quoted command line; the handle is the caller's to close.
Process Start(const std::wstring& exe, const std::wstring& args = L"");

// Starts `exe`, waits at most `ms` for it to end and returns its exit code (0xFFFFFFFF when it did not
// start or end in time, then it is terminated).
DWORD RunToExit(const std::wstring& exe, const std::wstring& args, DWORD ms = 60000);

// Starts `count` copies of `exe` at once and waits at most `ms` until no more than one of them runs;
// returns those still running (the caller closes their handles).
std::vector<Process> StartAtOnce(const std::wstring& exe, int count, DWORD ms);

// Starts mutex_holder.exe (beside the test) on the named mutexes (separated by blanks) and waits until it
// holds them all; a null handle when it did not within 20 s. The caller ends it with TerminateProcess.
Process StartMutexHolder(const std::wstring& names);

// With `mutexName` held by a process without a window, starts `exe` twice and then five times at once and
// checks that of each round exactly one start runs, with the only window of `windowClass`. Empty when it
// holds, else what went wrong.
std::string StartsTogetherBesideAHolder(const std::wstring& exe, const std::wstring& mutexName,
                                        const wchar_t* windowClass);

// Another process may be this late with what a test waits for on a loaded machine (2 cores, all busy).
const DWORD kLeastWaitMs = 20000;

// Polls `done` every 20 ms until it holds, for at most `ms` milliseconds but never less than kLeastWaitMs.
// Every read of what another process writes (a log line, a value, a file, a window) waits through it.
bool WaitUntil(const std::function<bool()>& done, DWORD ms);

// Top-level windows of a class, optionally of one process.
std::vector<HWND> WindowsOfClass(const wchar_t* className, DWORD pid = 0);

// Full path of the program file of the process that owns the window; empty when unknown.
std::wstring ImageOfWindow(HWND window);

// The last visible top-level window of the class and process, waiting at most `ms`; null when none showed.
HWND WaitForVisibleWindow(const wchar_t* className, DWORD pid, DWORD ms);

// The whole file as UTF-16 (a file written in UTF-16LE without a byte-order mark); empty when missing.
std::wstring ReadUtf16File(const std::wstring& path);
std::string ReadBytes(const std::wstring& path);
// Creates or replaces the file with the bytes.
void WriteBytes(const std::wstring& path, const std::string& bytes);

// The known folder's path; empty when unknown.
std::wstring KnownFolder(REFKNOWNFOLDERID id);

// Ends every top-level window of the class (WM_CLOSE, then waits).
void CloseAll(const wchar_t* className, DWORD ms = 3000);

}  // namespace testsupport
