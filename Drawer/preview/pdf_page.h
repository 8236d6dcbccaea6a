// The first page of a PDF drawn by the system's PDF renderer (Windows Runtime).
#pragma once
#include <windows.h>

#include <cstdint>

#include "common/gdiplus_include.h"

struct IAsyncInfo;

// The PDF's bytes in a movable HGLOBAL, which the call takes over: a memory stream that frees it on
// its last release owns it from then on, so an operation still running after a time-out keeps its
// bytes. Null when the system cannot render it.
Gdiplus::Bitmap* RenderPdfFirstPage(HGLOBAL pdf, int width, uint32_t& outWidth, uint32_t& outHeight);
// Frees the HGLOBAL and answers no page: the renderer where the system has none (Wine).
Gdiplus::Bitmap* NoPdfPage(HGLOBAL pdf, int width, uint32_t& outWidth, uint32_t& outHeight);

// Waits for one asynchronous step, dispatching this thread's messages; true when it completed.
// Gives up after 20 seconds without cancelling it.
bool WaitAsyncWithPump(IAsyncInfo* info);

// The Windows Runtime is there (not Wine, whose PDF classes and stream bridge are missing).
bool SystemHasPdfRenderer();
