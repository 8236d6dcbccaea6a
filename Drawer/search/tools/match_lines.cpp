// Prints the lines of a file (or standard input) whose text the drawer's query rule accepts:
// every word matches, plain words ignoring case, "re:" words as patterns. -c prints the count.
#include <cstdio>
#include <string>

#include "Drawer/core/drawer_state.h"
#include "Drawer/search/query_match.h"
#include "common/utf.h"

int main(int argc, char** argv) {
  bool countOnly = false;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "-c") {
    countOnly = true;
    ++arg;
  }
  if (argc - arg < 1 || argc - arg > 2) {
    std::fprintf(stderr, "usage: match_lines [-c] query [file]\n");
    return 2;
  }
  std::string query = argv[arg];
  QueryText = Utf8ToWide(query.data(), query.size());
  FILE* in = stdin;
  if (argc - arg == 2) {
    in = std::fopen(argv[arg + 1], "rb");
    if (!in) return 2;
  }
  std::string line;
  long long matched = 0;
  int c;
  bool pending = false;
  auto flush = [&]() {
    std::wstring wide = Utf8ToWide(line.data(), line.size());
    if (MatchesQuery(wide)) {
      ++matched;
      if (!countOnly) std::printf("%s\n", line.c_str());
    }
    line.clear();
  };
  while ((c = std::getc(in)) != EOF) {
    if (c == '\n') {
      flush();
      pending = false;
    } else {
      line += static_cast<char>(c);
      pending = true;
    }
  }
  if (pending) flush();
  if (countOnly) std::printf("%lld\n", matched);
  if (in != stdin) std::fclose(in);
  return matched > 0 ? 0 : 1;
}
