// The index builder and the content workers under Wine, each figure in seconds on one line:
//   index_bench walk ROOT DATA      cold build, bare FindFirstFileW walk (best of three each), warm build with nothing
//                                   changed (index files kept in DATA)
//   index_bench load FILE           reading and parsing a fileindex.bin into the live index
//   index_bench content FOLDER OUT WORD
//                                   content jobs over the folder's documents (four workers), the
//                                   peak memory, the extracted texts written to OUT, and the
//                                   content search of WORD over the store
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/search/content_jobs.h"
#include "Drawer/search/content_results.h"
#include "Drawer/search/content_search.h"
#include "Drawer/search/file_index.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/posted_records.h"
#include "bench/bench_clock.h"

namespace {

// Times the index build against a plain folder walk, the load of a saved index, and the content
// workers with their search; wmain runs one mode per start. Walk mode stores its arguments in
// these two strings, and the three functions below hand them to the builder through IndexFiles, so
// both must be set before BuildFileIndex. Content mode runs on window messages instead: Receiver
// merges the posted records into the store until the done message sets Ended.
std::wstring Root, Data;
void BenchRoots(std::vector<std::wstring>& out) { out = {Root}; }
std::wstring BenchFileIndex() { return Data + L"\\fileindex.bin"; }
std::wstring BenchArchiveIndex() { return Data + L"\\archindex.bin"; }

// Counts files and folders together: two files and a subfolder holding three more give 3 + 3 = 6.
// A folder that cannot be opened adds 0.
size_t BareWalk(const std::wstring& dir) {
  size_t n = 0;
  std::vector<std::wstring> below;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    // Skips "." and "..", without which the recursion would not end; ".git" fails both tests and
    // is counted. In a do-while, continue still runs the FindNextFileW condition.
    if (fd.cFileName[0] == L'.' && (!fd.cFileName[1] || (fd.cFileName[1] == L'.' && !fd.cFileName[2]))) continue;
    ++n;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) below.push_back(dir + L"\\" + fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  // Recursing after FindClose keeps one search handle open at a time, however deep the tree is.
  for (const std::wstring& b : below) n += BareWalk(b);
  return n;
}

// A plain bool is enough: Receiver sets it inside DispatchMessageW, on the same thread that tests
// it in Content.
bool Ended = false;
LRESULT CALLBACK Receiver(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_APP_EXTRACT_BATCH) {
    AdoptedRecord batch = AdoptPostedRecord(kRecordContentBatch, lp);
    if (batch.record) MergeContentSearchBatch(batch);
    return 0;
  }
  if (m == WM_APP_EXTRACT_DONE) {
    AdoptedRecord job = AdoptPostedRecord(kRecordContentJob, lp);
    if (job.record) FinishContentJob(job, static_cast<uint32_t>(wp));
    // Set even when no record was adopted, otherwise the message loop in Content would go on
    // waiting.
    Ended = true;
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

// Shared between the sampler thread and Content, hence atomic. It starts true so that the thread
// does not leave its loop at once.
std::atomic<bool> Sampling{true};
std::atomic<size_t> PeakPrivate{0};
// Polls the committed memory about every 5 ms, so a shorter peak can fall between two samples.
// This thread is the one writer of PeakPrivate, so a compare followed by a store loses nothing.
DWORD WINAPI SampleMemory(LPVOID) {
  while (Sampling.load()) {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc)) && pmc.PagefileUsage > PeakPrivate.load()) {
      PeakPrivate.store(pmc.PagefileUsage);
    }
    Sleep(5);
  }
  return 0;
}

// Lists the folder without its subfolders, runs the jobs while pumping messages, then writes the
// texts out and times the search over the filled store. Returns 1 when the folder cannot be
// listed.
int Content(const std::wstring& folder, const std::wstring& out, const std::wstring& word) {
  std::vector<std::wstring> candidates;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return 1;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) candidates.push_back(folder + L"\\" + fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Receiver;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"IndexBench";
  RegisterClassW(&wc);
  // A message-only window: it is not shown, but it gives the workers a target whose messages reach
  // this thread's queue.
  HWND window = CreateWindowW(L"IndexBench", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  // Taken before the sampler and the workers start, so that the peak can be printed as growth over
  // this base.
  PROCESS_MEMORY_COUNTERS before = {};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
  HANDLE sampler = CreateThread(nullptr, 0, SampleMemory, nullptr, 0, nullptr);
  SearchScope = folder;
  double t0 = NowSeconds();
  StartContentIndexing(window, candidates);
  MSG msg;
  while (!Ended && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  // The span includes merging the batches, since Receiver does that inside the loop.
  double indexing = NowSeconds() - t0;
  Sampling.store(false);
  // Once the sampler has ended, PeakPrivate can no longer change.
  WaitForSingleObject(sampler, INFINITE);
  size_t storeBytes = 0;
  for (const std::string& t : ContentStore.texts) storeBytes += t.size();
  CreateDirectoryW(out.c_str(), nullptr);
  // Each file is named after its position in the store, starting with 0.txt.
  for (size_t i = 0; i < ContentStore.texts.size(); ++i) {
    std::wstring path = out + L"\\" + std::to_wstring(i) + L".txt";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(f, ContentStore.texts[i].data(), static_cast<DWORD>(ContentStore.texts[i].size()), &wrote, nullptr);
    CloseHandle(f);
  }
  std::vector<std::wstring> rows;
  uint64_t results = 0;
  double best = 1e9;
  for (int i = 0; i < 7; ++i) {
    // Every search starts from a fresh result state, reset before its clock starts.
    ContentResults = ContentResultState();
    double q0 = NowSeconds();
    results = RunContentSearchOver(word, rows, 300);
    double q = NowSeconds() - q0;
    if (q < best) best = q;
  }
  std::printf("documents %zu extracted %zu failures %lld indexing %.3f peak_extra_mb %.1f store_mb %.1f results %llu query %.5f\n",
              candidates.size(), ContentStore.texts.size(), static_cast<long long>(ContentProgress.failures), indexing,
              (PeakPrivate.load() - before.PagefileUsage) / 1048576.0, storeBytes / 1048576.0,
              static_cast<unsigned long long>(results), best);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"walk" && argc == 4) {
    Root = argv[2];
    Data = argv[3];
    // Points the builder at Root and at index files in Data; it has to come before the first
    // build.
    IndexFiles = IndexSeam{BenchRoots, BenchFileIndex, BenchArchiveIndex};
    // The best of three rounds of each; in a round the bare walk goes first: it warms the file
    // system's caches for the build, not the other way.
    size_t bare = 0;
    // The starting values lie far above a real run, so the first round replaces them.
    double walk = 1e9, cold = 1e9, t0 = 0;
    IndexBuildResult r;
    for (int round = 0; round < 3; ++round) {
      // Without this delete, the second and third rounds would find the file index of the round
      // before and not be cold.
      DeleteFileW(BenchFileIndex().c_str());
      t0 = NowSeconds();
      bare = BareWalk(Root);
      walk = std::min(walk, NowSeconds() - t0);
      r = IndexBuildResult();
      t0 = NowSeconds();
      BuildFileIndex(r);
      cold = std::min(cold, NowSeconds() - t0);
    }
    // Nothing is deleted or reset here: the build meets the index files and the r left by the
    // third cold round. It is timed once.
    t0 = NowSeconds();
    BuildFileIndex(r);
    double warm = NowSeconds() - t0;
    std::printf("entries %zu cold %.3f bare_walk_entries %zu bare_walk %.3f warm %.3f\n", r.entries.Count(), cold, bare,
                walk, warm);
    return 0;
  }
  if (mode == L"load" && argc == 3) {
    double t0 = NowSeconds();
    std::string bytes;
    IndexEntries e;
    LiveIndex index;
    // If the file cannot be read, e stays empty and the live index is built from no entries.
    if (ReadWholeFile(argv[2], kFileIndexBytesMax, bytes)) ParseFileIndex(bytes.data(), bytes.size(), e);
    BuildLiveIndex(e, {}, index);
    std::printf("entries %zu load %.3f\n", index.Count(), NowSeconds() - t0);
    return 0;
  }
  if (mode == L"content" && argc == 5) return Content(argv[2], argv[3], argv[4]);
  std::fprintf(stderr, "usage: index_bench walk ROOT DATA | load FILE | content FOLDER OUT WORD\n");
  return 2;
}
