// The picture helper process: Caskel.exe started with kDecodeHelperSwitch by the drawer. It reads
// requests from the pipe it inherited as its standard input and answers each with a fitted bitmap.
#pragma once

const wchar_t kDecodeHelperSwitch[] = L"--decode";
// The helper's commit is held under this: its own watch ends it past the bound (the job's limit
// does where the platform enforces one).
const unsigned long long kDecodeHelperCommitBound = 352ull << 20;
// A decode that has used this much of the helper's processor time is ended by the helper's own
// watch. Processor time, not the clock's: on a loaded machine a sound decode takes longer by the
// clock but hardly more of the processor.
const unsigned kDecodeHelperCpuMs = 5000;

// True when the command line asks for the helper.
bool IsDecodeHelperCommandLine(const wchar_t* commandLine);
// Serves requests until the pipe closes; the process's exit code.
int RunDecodeHelper();
