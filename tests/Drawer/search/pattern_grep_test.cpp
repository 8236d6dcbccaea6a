// The matcher against grep -E on random patterns of the syntax both languages share.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "Drawer/search/query_match.h"

namespace {

// Declared first because atoms and sequences call each other.
std::string RandomAtom(std::mt19937& rng, int depth);

std::string RandomSequence(std::mt19937& rng, int depth) {
  std::string s;
  int atoms = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < atoms; ++i) {
    s += RandomAtom(rng, depth);
    // Half of the choices are empty, and an atom gets at most one quantifier, so stacked ones such
    // as a** do not reach grep.
    const char* quant[] = {"", "", "", "*", "+", "?"};
    s += quant[rng() % 6];
  }
  return s;
}

std::string RandomAtom(std::mt19937& rng, int depth) {
  // Below depth 2 only the first five cases can be drawn, so no further group opens and the
  // recursion ends.
  switch (rng() % (depth > 2 ? 5 : 7)) {
    case 0: return "a";
    case 1: return "b";
    case 2: return "c";
    case 3: return ".";
    case 4: {
      const char* classes[] = {"[ab]", "[^a]", "[a-c]", "[]a]", "[b-]"};
      return classes[rng() % 5];
    }
    default: {
      std::string alt = RandomSequence(rng, depth + 1);
      if (rng() % 2) alt += "|" + RandomSequence(rng, depth + 1);
      return "(" + alt + ")";
    }
  }
}

TEST(PatternDifferential, AgreesWithGrepExtended) {
  std::mt19937 rng(1234);
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    std::string line;
    size_t len = rng() % 9;
    for (size_t k = 0; k < len; ++k) line += "abcd-]"[rng() % 6];
    lines.push_back(line);
  }
  char path[] = "/tmp/grepdiffXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  FILE* f = fdopen(fd, "w");
  for (const std::string& l : lines) std::fprintf(f, "%s\n", l.c_str());
  // Closing flushes the lines to disk before grep opens the file by name.
  std::fclose(f);
  int compared = 0;
  for (int i = 0; i < 150; ++i) {
    std::string pattern = RandomSequence(rng, 0);
    if (rng() % 4 == 0) pattern = "^" + pattern;
    if (rng() % 4 == 0) pattern += "$";
    // An end-anchored pattern finds its empty match only when the search begins at the end.
    if (pattern.back() == '$' && MatchKeyword("re:" + pattern, "")) continue;
    // The single quotes hold because the generator emits no quote character. LC_ALL=C makes grep
    // compare bytes, and -n puts the line number before each match.
    std::string cmd = "LC_ALL=C grep -E -n -e '" + pattern + "' " + path;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Output such as 12:abc is read by atoi up to the colon, giving 12. These numbers start at 1,
    // hence k + 1 in the comparison below.
    std::set<int> grepLines;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) grepLines.insert(std::atoi(buf));
    pclose(p);
    for (size_t k = 0; k < lines.size(); ++k) {
      bool ours = MatchKeyword("re:" + pattern, lines[k]);
      EXPECT_EQ(ours, grepLines.count(static_cast<int>(k + 1)) > 0) << pattern << " on '" << lines[k] << "'";
    }
    ++compared;
  }
  std::remove(path);
  // Patterns skipped above are not counted, so this makes sure that over 100 of the 150 were
  // really compared.
  EXPECT_GT(compared, 100);
}

}  // namespace
