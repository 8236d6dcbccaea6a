// In-memory name matching: the lines of a file loaded once into a NameList (as they are, or
// case-folded as the index keeps its names), then one query counted over all of them; prints the
// count and the median of 7 timed runs in seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Drawer/search/name_list.h"
#include "Drawer/search/query_match.h"
#include "Drawer/search/text_find.h"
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
  NameList names;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    names.AddUtf8(text.data() + begin, end - begin);
    begin = end + 1;
  }
  std::wstring words = Utf8ToWide(query.data(), query.size());
  QueryMatcher matcher;
  if (folded) {
    // The index's form: names and words lower-cased alike, plain words then compared exactly.
    names.FoldCase();
    const uint16_t* fold = CaseFoldTable();
    for (wchar_t& c : words) c = static_cast<wchar_t>(fold[static_cast<uint16_t>(c)]);
    PrepareQuery(words, false, matcher);
  } else {
    PrepareQuery(words, true, matcher);
  }
  size_t count = CountMatches(matcher, names);  // builds the pattern's states once
  std::vector<double> runs;
  for (int i = 0; i < 7; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    count = CountMatches(matcher, names);
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(runs.begin(), runs.end());
  std::printf("%zu %.4f\n", count, runs[3]);
  return 0;
}
