// The full-disk index in memory: paths of a file (one per line) loaded into the live index, its
// heap bytes per entry against the UTF-16 bytes of the paths and names, then the full-disk
// search of one query over it, 20 times in a row per timed run (8 million names for a full
// index); prints "entries bytes-per-entry memory-ratio results ns-per-name" (median of 7 runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Drawer/search/live_index.h"
#include "bench/read_whole_file.h"
#include "common/utf.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: index_query_bench paths-file query\n");
    return 2;
  }
  std::string text;
  if (!ReadWholeFile(argv[1], &text)) return 2;
  IndexEntries entries;
  size_t utf16 = 0;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    entries.paths.push_back(Utf8ToWide(text.data() + begin, end - begin));
    entries.isDir.push_back(0);
    utf16 += 2 * (entries.paths.back().size() + NamePart(entries.paths.back()).size());
    begin = end + 1;
  }
  LiveIndex index;
  BuildLiveIndex(entries, {}, index);
  entries.Clear();
  std::wstring query = Utf8ToWide(argv[2], std::string(argv[2]).size());
  const int passes = 20;
  std::vector<double> runs;
  size_t results = 0;
  for (int i = 0; i < 8; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    for (int p = 0; p < passes; ++p) {
      FullDiskCollector c;
      if (BeginFullDiskSearch(query, c)) CollectIndexed(index, c);
      results = c.results.size();
    }
    if (i > 0) runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(runs.begin(), runs.end());
  double n = static_cast<double>(index.Count());
  std::printf("%zu %.1f %.2f %zu %.1f\n", index.Count(), index.Bytes() / n, index.Bytes() / static_cast<double>(utf16),
              results, runs[3] * 1e9 / (n * passes));
  return 0;
}
