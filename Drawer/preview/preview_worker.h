// Preview worker threads: each builds one preview and posts it to the drawer window. At most
// kPreviewWorkerLimit run at once; a request that waits while they are busy is replaced by a newer
// one, a request that is no longer the peek's current one is dropped unbuilt, and a worker whose
// request stops being current gives up at its next bounded step.
#pragma once
#include <cstdint>

#include "Drawer/preview/preview_records.h"

const int kPreviewWorkerLimit = 2;

// The peek generation the window waits for; workers skip the requests of any other.
void SetCurrentPreviewRequest(uint64_t requestId);

// Hands the request (ownership passes) to a worker thread; when no thread can start, builds and
// posts it on the calling thread.
void StartPreviewWork(PreviewRequest* request);

// Fills the result: never fails as a call; a preview it cannot make has no image and no text.
void BuildPreview(const PreviewRequest& request, PreviewResult& result);

// The result record's release (its bitmap included).
void FreePreviewResult(void* result);

int LivePreviewWorkers();
int PeakPreviewWorkers();  // the most that ran at once since the start

// Shutdown: drops waiting work and waits up to timeoutMs for running workers; true when none is left.
bool WaitForPreviewWorkers(uint32_t timeoutMs);
