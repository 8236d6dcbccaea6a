// Copying one file into a new file, answering a progress routine between chunks.
#pragma once
#include <windows.h>

#include <cstdint>

// Asked as a copy goes on, with the bytes copied and the source's size; false cancels the copy.
using CopyGoOn = bool (*)(uint64_t done, uint64_t total, void* context);

// Copies `from` into the new file `to` (never over an existing one: ERROR_FILE_EXISTS) with the source's
// last-write time and attributes. FALSE keeps the error in GetLastError, ERROR_REQUEST_ABORTED when
// `goOn` cancelled, kErrorSourceChanged when the source's size or write time moved while it was read;
// what was written of `to` then may remain, for the caller to remove.
BOOL CopyFileInChunks(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context);

// CopyFileExW with a progress routine that asks `goOn`; where the system's copy never calls its
// routine (Wine), CopyFileInChunks.
BOOL CopyFileWithProgress(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context);
