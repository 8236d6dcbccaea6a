/*
 * Reads the text of candidate files on background threads and gathers it for the content search.
 * StartContentIndexing registers a job and starts workers, which claim files through a shared
 * counter and post batches of text to the window. MergeContentSearchBatch stores those of the
 * current job, and FinishContentJob closes the job when its last worker is done. Cancelling only
 * unregisters the job and raises its flag; its memory stays until the done message is handled,
 * because workers still use it.
 */
#include "Drawer/search/content_jobs.h"

#include <algorithm>
#include <cwchar>

#include "Drawer/core/file_system.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/search/content_results.h"
#include "Drawer/search/content_search.h"
#include "Drawer/search/document_text.h"
#include "Drawer/search/file_index.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/posted_records.h"

namespace {

const wchar_t* const kContentExtensions[] = {L".txt", L".md",   L".rtf",  L".doc",  L".xls", L".ppt",
                                             L".docx", L".xlsx", L".pptx", L".pdf", L".zip", L".tar"};

CRITICAL_SECTION JobLock;
bool JobLockReady = false;
ContentIndexJob* CurrentContentJob = nullptr;  // under JobLock

// The flag is read without a lock, so the first call must not run at the same time as another;
// StartContentIndexing makes it before creating workers.
void EnsureJobLock() {
  if (JobLockReady) return;
  InitializeCriticalSection(&JobLock);
  JobLockReady = true;
}

// The pointer is good for comparing only: once the lock is released, the job may be replaced.
ContentIndexJob* CurrentJob() {
  EnsureJobLock();
  EnterCriticalSection(&JobLock);
  ContentIndexJob* job = CurrentContentJob;
  LeaveCriticalSection(&JobLock);
  return job;
}

void ReleaseBatch(void* p) { delete static_cast<ContentIndexBatch*>(p); }
void ReleaseJob(void* p) { delete static_cast<ContentIndexJob*>(p); }

// A batch nobody will adopt (the window is gone or its queue is full) is taken back and freed.
void PostBatch(ContentIndexJob* job, ContentIndexBatch* batch) {
  // Issued before posting, because the window's thread may handle the message before post returns.
  IssuePostedRecord(kRecordContentBatch, batch, ReleaseBatch);
  if (!ContentJobs.post(job->window, WM_APP_EXTRACT_BATCH, 0, reinterpret_cast<LPARAM>(batch))) {
    FreePostedRecord(kRecordContentBatch, reinterpret_cast<intptr_t>(batch));
  }
}

// The last worker hands the job to the window. When that fails the job stays registered (the UI may
// still point at it) and is freed with the other records at shutdown.
void EndJob(ContentIndexJob* job) {
  IssuePostedRecord(kRecordContentJob, job, ReleaseJob);
  ContentJobs.post(job->window, WM_APP_EXTRACT_DONE, static_cast<WPARAM>(job->failures.load()),
                   reinterpret_cast<LPARAM>(job));
}

bool HasContentExtension(const std::wstring& path) {
  size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  const wchar_t* ext = path.c_str() + dot;
  for (const wchar_t* e : kContentExtensions) {
    if (_wcsicmp(ext, e) == 0) return true;
  }
  return false;
}

HANDLE StartThread(LPTHREAD_START_ROUTINE proc, void* argument) {
  // Created suspended so that the lower priority is in place before the worker runs.
  return CreateThread(nullptr, 0, proc, argument, CREATE_SUSPENDED, nullptr);
}

}  // namespace

const ContentJobSeam kRealContentJobSeam = {ExtractDocumentText, PostMessageW, StartThread};
ContentJobSeam ContentJobs = kRealContentJobSeam;

// PDFs go last and smaller files first within each group, so many texts arrive early. Equal sizes
// keep their order.
void OrderContentItems(std::vector<ContentIndexItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const ContentIndexItem& a, const ContentIndexItem& b) {
    if (a.isPdf != b.isPdf) return a.isPdf < b.isPdf;
    return a.size < b.size;
  });
}

int ContentWorkerCount(size_t items) { return items >= 1 && items <= 3 ? static_cast<int>(items) : 4; }

std::vector<std::wstring> CollectContentSearchCandidates() {
  std::vector<std::wstring> out;
  if (SearchScope.empty()) return out;
  std::wstring prefix = SearchScope;
  // The closing backslash keeps a scope of C:\Docs from matching C:\Docs2\a.txt.
  if (prefix.back() != L'\\') prefix.push_back(L'\\');
  const LiveIndex& index = FileIndex;
  for (size_t i = 0; i < index.Count(); ++i) {
    if (index.isDir[i] || index.paths.Length(i) <= prefix.size()) continue;
    const wchar_t* path = reinterpret_cast<const wchar_t*>(index.paths.Name(i));
    if (_wcsnicmp(path, prefix.c_str(), prefix.size()) != 0) continue;
    std::wstring full = index.Path(i);
    if (HasContentExtension(full)) out.push_back(std::move(full));
  }
  return out;
}

bool IsContentSearchRunning() { return CurrentJob() != nullptr; }

void CancelContentSearch() {
  EnsureJobLock();
  EnterCriticalSection(&JobLock);
  ContentIndexJob* job = CurrentContentJob;
  CurrentContentJob = nullptr;
  // Raised under the lock together with the unregistering. A worker sees it before its next file;
  // the one in hand is finished first.
  if (job) job->cancel.exchange(1);
  LeaveCriticalSection(&JobLock);
  ContentCandidates.clear();
  ContentStore.paths.clear();
  ContentStore.texts.clear();
  ++ContentGeneration;
  ContentProgress = ContentProgressRecord();
}

void StartContentIndexing(HWND window, const std::vector<std::wstring>& candidates) {
  EnsureJobLock();
  CancelContentSearch();
  if (SearchScope.empty() || candidates.empty()) return;
  ContentCandidates = candidates;
  ContentProgress.total = static_cast<int64_t>(candidates.size());
  ContentProgress.parsed = 0;
  ContentProgress.active = true;
  auto* job = new ContentIndexJob;
  job->window = window;
  job->items.reserve(candidates.size());
  for (const std::wstring& path : candidates) {
    ContentIndexItem item;
    item.path = path;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (PathAttributesEx(path, &data)) {
      item.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    size_t dot = path.rfind(L'.');
    item.isPdf = dot != std::wstring::npos && _wcsicmp(path.c_str() + dot, L".pdf") == 0;
    job->items.push_back(std::move(item));
  }
  OrderContentItems(job->items);
  // Filled after sorting, since the worker looks up items and sizes by the same index.
  for (const ContentIndexItem& item : job->items) job->sizes.push_back(item.size);
  int n = ContentWorkerCount(job->items.size());
  // The full count is set before any thread starts. Otherwise a quick worker could bring it to
  // zero and end the job while others were still being created.
  job->activeWorkers.store(n);
  EnterCriticalSection(&JobLock);
  // Registered before the workers run, or an early batch would be taken for a stale one and
  // dropped.
  CurrentContentJob = job;
  LeaveCriticalSection(&JobLock);
  for (int i = 0; i < n; ++i) {
    HANDLE thread = ContentJobs.startThread(ContentIndexWorker, job);
    if (thread) {
      SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
      ResumeThread(thread);
      CloseHandle(thread);
    } else if (job->activeWorkers.fetch_sub(1) == 1) {
      EndJob(job);
    }
  }
}

DWORD WINAPI ContentIndexWorker(LPVOID argument) {
  auto* job = static_cast<ContentIndexJob*>(argument);
  const int32_t count = static_cast<int32_t>(job->items.size());
  auto* batch = new ContentIndexBatch;
  batch->job = job;
  uint64_t bytes = 0, handled = 0;
  std::string text;
  for (;;) {
    // The atomic step gives each index to one worker. Workers go on until they draw an index past
    // the end or see the cancel flag.
    int32_t i = job->next.fetch_add(1);
    if (i < 0 || i >= count || job->cancel.load()) break;
    const ContentIndexItem& item = job->items[static_cast<size_t>(i)];
    text.clear();
    if (ContentJobs.extract(item.path, text, true)) {
      batch->paths.push_back(item.path);
      batch->texts.push_back(ContentStoreText(item.path, text));
    } else {
      job->failures.fetch_add(1);
    }
    text = std::string();  // a large document's buffer is not kept for the next one
    ++handled;
    bytes += job->sizes[static_cast<size_t>(i)];
    // Whoever draws the last index sends its batch at once, though others may still be busy with
    // earlier files. Posting gives the batch away, so a new one is begun.
    if (bytes > kContentBatchBytes || i == count - 1) {
      batch->filesHandled = handled;
      PostBatch(job, batch);
      batch = new ContentIndexBatch;
      batch->job = job;
      bytes = handled = 0;
    }
  }
  // Failed files count as handled, so a batch with no text is still sent to move the progress on.
  if (batch->paths.empty() && batch->texts.empty() && handled == 0) {
    delete batch;
  } else {
    batch->filesHandled = handled;
    PostBatch(job, batch);
  }
  // This comes after the last batch is posted, so the done message follows every batch. Past the
  // subtraction a worker must not touch the job unless it was the last.
  if (job->activeWorkers.fetch_sub(1) == 1) EndJob(job);
  return 0;
}

bool MergeContentSearchBatch(AdoptedRecord& adopted) {
  auto* batch = static_cast<ContentIndexBatch*>(adopted.record);
  // The job pointer is compared and never followed, since a cancelled job may already be freed.
  bool merged = batch && batch->job == CurrentJob() && batch->job != nullptr;
  if (merged) {
    for (size_t i = 0; i < batch->paths.size() && i < batch->texts.size(); ++i) {
      ContentStore.paths.push_back(std::move(batch->paths[i]));
      ContentStore.texts.push_back(std::move(batch->texts[i]));
    }
    ContentProgress.parsed += static_cast<int64_t>(batch->filesHandled);
    LastProgressTick = GetTickCount();
  }
  // Freed whether merged or not; the merged strings have been moved out by then.
  adopted.Free();
  return merged;
}

void FinishContentJob(AdoptedRecord& adopted, uint32_t failures) {
  auto* job = static_cast<ContentIndexJob*>(adopted.record);
  EnsureJobLock();
  EnterCriticalSection(&JobLock);
  bool current = job && job == CurrentContentJob;
  // Unregistered before the job is freed below, so CurrentJob cannot return a dead pointer. A
  // cancelled job is no longer current and is just freed.
  if (current) CurrentContentJob = nullptr;
  LeaveCriticalSection(&JobLock);
  if (current) {
    ContentProgress.failures = failures;
    ContentProgress.done = true;
    // Batches that could not be posted were never counted, so the progress is set to its full
    // total here.
    ContentProgress.parsed = ContentProgress.total;
  }
  adopted.Free();
}
