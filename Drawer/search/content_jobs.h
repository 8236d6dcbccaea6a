// Content-indexing jobs: the scope's documents extracted by up to four workers below normal priority,
// their texts posted back in batches and appended to the content store on the UI thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct ContentIndexItem {
  uint8_t isPdf = 0;
  uint64_t size = 0;
  std::wstring path;
};

struct ContentIndexJob {
  std::atomic<int32_t> cancel{0};
  HWND window = nullptr;
  std::vector<ContentIndexItem> items;
  std::vector<uint64_t> sizes;
  std::atomic<int32_t> next{0};
  std::atomic<int32_t> activeWorkers{0};
  std::atomic<int32_t> failures{0};
};

struct ContentIndexBatch {
  const ContentIndexJob* job = nullptr;  // compared, never followed
  std::vector<std::wstring> paths;
  std::vector<std::string> texts;
  uint64_t filesHandled = 0;
};

// What the workers call: the extractor, the poster and the thread starter. Tests give their own.
struct ContentJobSeam {
  bool (*extract)(const std::wstring& path, std::string& out, bool lowerCase);
  BOOL (*post)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HANDLE (*startThread)(LPTHREAD_START_ROUTINE proc, void* argument);
};
extern const ContentJobSeam kRealContentJobSeam;
extern ContentJobSeam ContentJobs;

std::vector<std::wstring> CollectContentSearchCandidates();
void StartContentIndexing(HWND window, const std::vector<std::wstring>& candidates);
bool IsContentSearchRunning();
DWORD WINAPI ContentIndexWorker(LPVOID job);

// Items in processing order: not PDF first, then by ascending size, stable.
void OrderContentItems(std::vector<ContentIndexItem>& items);
int ContentWorkerCount(size_t items);
// A source-size total past which a worker posts its batch.
const uint64_t kContentBatchBytes = 0x7FFFFF;
