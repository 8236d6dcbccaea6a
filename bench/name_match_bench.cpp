// In-memory name matching: the lines of a file loaded once, then one query counted over all of
// them, as the filter matches names (MatchesQuery's prepared query, folding as it scans) or, with
// --folded, as the full-disk search scans its index (names folded when the index is built);
// prints the count and the median of 7 timed runs in seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Drawer/search/live_index.h"
#include "Drawer/search/query_match.h"
#include "bench/read_whole_file.h"
#include "common/utf.h"

int main(int argc, char** argv) {
  bool folded = argc == 4 && std::string(argv[1]) == "--folded";
  if (argc != 3 && !folded) {
    std::fprintf(stderr, "usage: name_match_bench [--folded] query file\n");
    return 2;
  }
  std::string query = argv[argc - 2];
  std::string text;
  if (!ReadWholeFile(argv[argc - 1], &text)) return 2;
  IndexEntries entries;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    entries.paths.push_back(Utf8ToWide(text.data() + begin, end - begin));
    entries.isDir.push_back(0);
    begin = end + 1;
  }
  std::wstring words = Utf8ToWide(query.data(), query.size());
  LiveIndex index;
  BuildLiveIndex(entries, {}, index);  // a line without a back-slash is a name as it stands
  entries.Clear();
  QueryMatcher matcher;
  PrepareQuery(words, true, matcher);
  auto count = [&]() -> size_t {
    if (folded) {
      FullDiskCollector c;
      c.limit = static_cast<size_t>(-1);
      if (BeginFullDiskSearch(words, c)) CollectIndexed(index, c);
      return c.results.size();
    }
    size_t hits = 0;
    for (size_t i = 0; i < index.paths.Count(); ++i) {
      hits += QueryMatches(matcher, index.paths.Name(i), index.paths.Length(i)) ? 1 : 0;
    }
    return hits;
  };
  size_t hits = count();  // builds the pattern's states once
  std::vector<double> runs;
  for (int i = 0; i < 7; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    hits = count();
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(runs.begin(), runs.end());
  std::printf("%zu %.4f\n", hits, runs[3]);
  return 0;
}
