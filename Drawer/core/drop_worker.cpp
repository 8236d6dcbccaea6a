/*
 * Runs queued drops one after another on a thread that is started when needed and ends when the
 * queue is empty. The queue lock covers the job list and the thread handle, while the counters and
 * flags are atomics that the window may read during a copy. The `idle` event is reset when a job
 * is queued and set when the worker leaves, and both waiting and stopping rest on it.
 */
#include "Drawer/core/drop_worker.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <new>

#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/window/posted_records.h"

void (*DropFileCopiedHook)(int filesCopied) = nullptr;

namespace {

struct DropJob {
  HWND notify;
  std::vector<std::wstring> sources;
  std::wstring target;
};

// Lives as long as the process: a worker still copying when the program returns from its entry
// point must not find it destroyed.
struct DropQueue {
  std::mutex lock;
  std::deque<DropJob> jobs;
  HANDLE thread = nullptr;  // while it runs
  HWND lastNotify = nullptr;  // told once more when the queue runs dry, so the strip goes
  HANDLE idle = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // set: nothing queued or copying
  std::atomic<bool> stop{false};
  std::atomic<bool> noticePending{false};
  std::atomic<int64_t> done{0}, total{0};
};

DropQueue& Queue() {
  static DropQueue* queue = new DropQueue;
  return *queue;
}

struct ProgressContext {
  HWND notify;
  int64_t base;  // sources handled in earlier drops of this run
};

// The flag keeps at most one of these notices waiting in the window's queue, however many small
// files are copied. A failed post clears it, or no later notice would be sent.
void PostProgress(HWND notify) {
  DropQueue& q = Queue();
  if (notify && !q.noticePending.exchange(true)) {
    if (!PostMessageW(notify, WM_APP_DROP_PROGRESS, 0, 0)) q.noticePending = false;
  }
}

void OnProgress(const DropCopyProgress& progress, void* context) {
  auto* c = static_cast<ProgressContext*>(context);
  // With 3 sources from earlier drops and 2 done in this one, the count shown is 5.
  Queue().done = c->base + progress.sourcesDone;
  if (DropFileCopiedHook && progress.filesCopied > 0) DropFileCopiedHook(progress.filesCopied);
  PostProgress(c->notify);
}

void ReleaseDone(void* record) { delete static_cast<DropDoneRecord*>(record); }

DWORD WINAPI DropWorker(void*) {
  DropQueue& q = Queue();
  for (;;) {
    DropJob job;
    int64_t base = 0;
    {
      // The empty test and the clearing of `thread` share one hold of the lock. QueueDropCopy
      // therefore finds either a worker that will still look at the queue or a null handle, and
      // starts a new thread; a job cannot be left between the two.
      std::lock_guard<std::mutex> hold(q.lock);
      if (q.jobs.empty() || q.stop) {
        if (!q.jobs.empty()) {
          AppendLogLine(L"drop copy stopped: " + std::to_wstring(q.jobs.size()) + L" drops not started");
          q.jobs.clear();
        }
        q.done = 0;
        q.total = 0;
        CloseHandle(q.thread);
        q.thread = nullptr;
        SetEvent(q.idle);
        if (q.lastNotify) PostMessageW(q.lastNotify, WM_APP_DROP_PROGRESS, 0, 0);
        return 0;
      }
      job = std::move(q.jobs.front());
      q.jobs.pop_front();
      base = q.done;
    }
    ProgressContext context{job.notify, base};
    DropCopyControl control;
    control.stop = &q.stop;
    control.progress = OnProgress;
    control.context = &context;
    auto* record = new (std::nothrow) DropDoneRecord;
    DropCopyCounts counts = CopyDroppedFiles(job.sources, job.target, control);
    q.done = base + static_cast<int64_t>(job.sources.size());
    // Without memory for the record the drop is still copied; only its finished notice is missing.
    if (!record) continue;
    record->counts = counts;
    record->target = job.target;
    IssuePostedRecord(kRecordDropDone, record, ReleaseDone);
    // Once posted, the record is the window's to take. With no window or a failed post nobody will
    // receive it, so it is freed here.
    if (!job.notify || !PostMessageW(job.notify, WM_APP_DROP_DONE, 0, reinterpret_cast<LPARAM>(record))) {
      FreePostedRecord(kRecordDropDone, reinterpret_cast<intptr_t>(record));
    }
  }
}

}  // namespace

void QueueDropCopy(HWND notify, const std::vector<std::wstring>& sources, const std::wstring& target) {
  DropQueue& q = Queue();
  std::lock_guard<std::mutex> hold(q.lock);
  if (q.stop || sources.empty()) return;
  q.jobs.push_back(DropJob{notify, sources, target});
  q.lastNotify = notify;
  q.total += static_cast<int64_t>(sources.size());
  ResetEvent(q.idle);
  if (!q.thread) {
    q.thread = CreateThread(nullptr, 0, DropWorker, nullptr, 0, nullptr);
    // No thread means that no older job was waiting, so clearing the queue drops just this one.
    if (!q.thread) {
      AppendLogLine(L"drop copy thread failed err=" + std::to_wstring(GetLastError()));
      q.jobs.clear();
      q.done = 0;
      q.total = 0;
      SetEvent(q.idle);
      return;
    }
  }
  AppendLogLine(L"drop queued " + std::to_wstring(sources.size()) + L" into " + target);
  PostProgress(notify);
}

DropCopyStatus CurrentDropCopy() {
  DropQueue& q = Queue();
  DropCopyStatus status;
  status.running = WaitForSingleObject(q.idle, 0) != WAIT_OBJECT_0;
  status.done = q.done;
  status.total = q.total;
  return status;
}

void TakeDropProgressNotice() { Queue().noticePending = false; }

// After a timeout `stop` stays set, so the worker still ends when it can and new drops are refused
// until then.
bool StopDropCopies(DWORD ms) {
  Queue().stop = true;
  if (!WaitForDropCopies(ms)) return false;
  Queue().stop = false;  // idle again: a later drop is copied
  return true;
}

bool DropCopiesStopping() { return Queue().stop; }

bool WaitForDropCopies(DWORD ms) { return WaitForSingleObject(Queue().idle, ms) == WAIT_OBJECT_0; }
