// Crash dumps of the tools and their optional upload.
#pragma once

// Installs the unhandled-exception filter that writes a minidump tagged with `tag`.
void InstallCrashDumpFilter(const wchar_t* tag);
// Starts the upload of pending dumps on a thread of its own (handle closed at once).
void StartCrashUpload();
