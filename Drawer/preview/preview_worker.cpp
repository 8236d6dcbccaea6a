/*
 * Builds previews on short-lived threads and posts each result to the main window.
 * StartPreviewWork starts a thread while fewer than the limit are live; otherwise it parks the
 * request in a single slot, where a newer one replaces it. A worker that finishes takes the slot's
 * request or ends. CurrentRequest names the one request still wanted, and a stale one is freed
 * without being built.
 */
#include "Drawer/preview/preview_worker.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "Drawer/core/access_time.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/preview/document_preview.h"
#include "Drawer/preview/decode_client.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/preview/visual_sources.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/window/posted_records.h"

namespace {

std::atomic<uint64_t> CurrentRequest{0};
std::atomic<int> PeakWorkers{0};
// Set once by WaitForPreviewWorkers and not cleared here, so no later request is built.
std::atomic<bool> ShuttingDown{false};

// Guards the live count and the one waiting request.
std::mutex WorkLock;
int LiveWorkers = 0;
PreviewRequest* WaitingRequest = nullptr;

// The caption is made even when there is no picture; the sizes then go back to 0.
void BuildMedia(const PreviewRequest& request, PreviewResult& result) {
  uint32_t w = 0, h = 0;
  bool ok = false;
  result.image = LoadShellThumbnail(request.path, request.boxWidth, request.boxHeight, w, h, ok);
  result.visual = ok;
  result.trim = result.image != nullptr;
  result.caption = FormatMediaInfo(request.path, request.fileSize);
  result.width = result.image ? w : 0;
  result.height = result.image ? h : 0;
}

// Builds and posts one request, then frees it.
void RunRequest(PreviewRequest* request) {
  if (request->requestId == CurrentRequest.load() && !ShuttingDown.load()) {
    auto* result = new PreviewResult();
    {
      // Once the peek moves on, the readers stop early; the window drops the stale result unread.
      WorkGenerationWatch watch(&CurrentRequest, request->requestId);
      BuildPreview(*request, *result);
    }
    // Issued before the post, because the window's thread may handle the message before
    // PostMessageW returns.
    IssuePostedRecord(kRecordPreviewResult, result, FreePreviewResult);
    if (!MainWindow || !PostMessageW(MainWindow, WM_APP_PREVIEW_READY, static_cast<WPARAM>(request->requestId),
                                     reinterpret_cast<LPARAM>(result))) {
      // No message will arrive to claim the record, so it is freed here.
      FreePostedRecord(kRecordPreviewResult, reinterpret_cast<intptr_t>(result));
    }
  }
  delete request;
}

DWORD WINAPI PreviewWorker(void* parameter) {
  auto* request = static_cast<PreviewRequest*>(parameter);
  for (;;) {
    RunRequest(request);
    // Emptying the slot and lowering the count share one hold of the lock. Otherwise
    // StartPreviewWork could still see a full count and park a request that no worker would come
    // back for.
    std::lock_guard<std::mutex> hold(WorkLock);
    request = WaitingRequest;
    WaitingRequest = nullptr;
    if (!request) {
      --LiveWorkers;
      return 0;
    }
  }
}

}  // namespace

// Call it before StartPreviewWork with the same id, or the request can be dropped as stale.
void SetCurrentPreviewRequest(uint64_t requestId) { CurrentRequest.store(requestId); }

// Takes ownership of the request on every path.
void StartPreviewWork(PreviewRequest* request) {
  if (!request) return;
  {
    std::lock_guard<std::mutex> hold(WorkLock);
    if (LiveWorkers >= kPreviewWorkerLimit) {
      delete WaitingRequest;  // superseded before any worker took it
      WaitingRequest = request;
      return;
    }
    ++LiveWorkers;
    int live = LiveWorkers;
    int peak = PeakWorkers.load();
    // A failed exchange reloads peak, so the loop ends once live is stored or a higher value is
    // found.
    while (live > peak && !PeakWorkers.compare_exchange_weak(peak, live)) {
    }
  }
  HANDLE thread = CreateThread(nullptr, 0, PreviewWorker, request, 0, nullptr);
  if (thread) {
    // Closing the handle does not end the thread; shutdown goes by LiveWorkers instead.
    CloseHandle(thread);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(WorkLock);
    --LiveWorkers;
  }
  // With no thread to be had, the caller builds the preview itself and blocks until it is done.
  RunRequest(request);
}

void BuildPreview(const PreviewRequest& request, PreviewResult& result) {
  bool shellKind = request.kind == kPreviewMedia || request.kind == kPreviewDocument;
  // Image reads keep the access time by themselves; the shell's readers need the guard.
  AccessTimeGuard* guard = shellKind ? new AccessTimeGuard(request.path) : nullptr;
  result.kind = request.kind;
  result.fileSize = request.fileSize;
  result.lastWriteTime = request.lastWriteTime;
  result.boxWidth = request.boxWidth;
  result.boxHeight = request.boxHeight;
  // Defaults that the media branch overwrites; an image stays visual even when its decode gives no
  // picture.
  result.visual = true;
  result.trim = false;
  // The failure code for images keeps the OleUninitialize below from running without its matching
  // call.
  HRESULT ole = shellKind ? OleInitialize(nullptr) : E_FAIL;
  if (request.kind == kPreviewDocument) {
    BuildDocumentPreview(request, result);
  } else if (request.kind == kPreviewMedia) {
    BuildMedia(request, result);
  } else {
    uint32_t w = 0, h = 0;
    HelperDecodeOutcome outcome;
    result.image = HelperPictureForBox(request.path, request.fileSize, request.lastWriteTime, request.boxWidth,
                                       request.boxHeight, w, h, outcome);
    result.unreadable = outcome.unreadable;
    result.tooLarge = outcome.tooLarge;
    result.helperEnded = outcome.ended;
    result.width = result.image ? w : 0;
    result.height = result.image ? h : 0;
  }
  if (shellKind && SUCCEEDED(ole)) OleUninitialize();
  // Goes last, so the guard spans all of the shell's reading.
  delete guard;
}

// Takes an untyped pointer so that it can serve as the free callback of the posted record.
void FreePreviewResult(void* record) {
  auto* result = static_cast<PreviewResult*>(record);
  if (!result) return;
  delete result->image;
  delete result;
}

int LivePreviewWorkers() {
  std::lock_guard<std::mutex> hold(WorkLock);
  return LiveWorkers;
}

int PeakPreviewWorkers() { return PeakWorkers.load(); }

bool WaitForPreviewWorkers(uint32_t timeoutMs) {
  ShuttingDown.store(true);
  {
    // Released before the polling, since LivePreviewWorkers takes this lock itself.
    std::lock_guard<std::mutex> hold(WorkLock);
    delete WaitingRequest;
    WaitingRequest = nullptr;
  }
  uint32_t start = GetTickCount();
  while (LivePreviewWorkers() > 0) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(10);
  }
  return true;
}
