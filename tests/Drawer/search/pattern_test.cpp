/*
 * Tests the pattern compiler and its matchers on single cases and on random input. A keyword
 * starting with re: goes through GetCompiledPattern, which keeps compiled patterns in eight slots,
 * so a returned reference stays with its pattern only until the slot is reused. Search and
 * SearchAutomaton take decoded code points and report a range, while MatchesUtf8 and MatchesUtf16
 * read encoded text and answer yes or no. The random tests hold these ways against each other, and
 * the bound tests check pattern size, deterministic states and search steps.
 */
#include "Drawer/search/pattern.h"

#include <gtest/gtest.h>

#include <random>

#include "common/utf.h"

namespace {

// The range is half open. It counts bytes for a literal pattern and code points otherwise, and
// means something only when matched is true.
struct Outcome {
  bool matched;
  size_t start;
  size_t end;
};

Outcome MatchOnce(const char* keyword, const std::string& text) {
  const CompiledPattern& p = GetCompiledPattern(keyword);
  std::vector<uint32_t> cps;
  DecodeUtf8(text, cps, nullptr);
  // A literal is looked up as plain text instead of going through Search. On a miss the offsets
  // come from npos, so callers must look at matched first.
  if (p.isLiteral) {
    size_t at = text.find(p.literal);
    return {at != std::string::npos, at, at + p.literal.size()};
  }
  size_t s = 0, e = 0;
  bool m = p.Search(cps, s, e, 0);
  return {m, m ? s : 0, m ? e : 0};
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// n letters, each a or b at random.
std::string RandomAb(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string text;
  for (size_t i = 0; i < n; ++i) text += (rng() % 2) ? 'a' : 'b';
  return text;
}

// The match that ends first wins, and among those the earliest start: a*c on aac gives 0 to 3,
// while \d+ on ab123c stops after one digit, at 2 to 3. A pattern that can match nothing therefore
// ends at once, as b* does on aaa with 0 to 0. A plus at the start, and ^ or $ between letters,
// stand for themselves.
TEST(Pattern, MatchTable) {
  struct Case {
    const char* keyword;
    const char* text;
    bool matched;
    size_t start, end;
  } cases[] = {
      {"re:abc", "xxabcx", true, 2, 5},
      {"re:a*c", "aac", true, 0, 3},  // the start closure must not overwrite earlier starts
      {"re:a+b", "xaaab", true, 1, 5},
      {"re:^", "anything", true, 0, 0},
      {"re:$", "", true, 0, 0},
      {"re:$", "a", false, 0, 0},
      {"re:^$", "", true, 0, 0},
      {"re:^$", "x", false, 0, 0},
      {"re:a|", "zzz", true, 0, 0},
      {"re:+a", "x+a", true, 1, 3},
      {"re:+a", "xa", false, 0, 0},
      {"re:a**", "baa", true, 0, 0},
      {"re:ba**", "baa", true, 0, 1},
      {"re:[]a]", "x]", true, 1, 2},
      {"re:[]a]", "xa", true, 1, 2},
      {"re:[^a]", "a\na", true, 1, 2},
      {"re:[a-]", "x-", true, 1, 2},
      {"re:[a-]", "xa", true, 1, 2},
      {"re:x\\\\$", "ax\\$b", true, 1, 4},
      {"re:\\D", "ab7", true, 2, 3},
      {"re:\\d+", "ab123c", true, 2, 3},  // the match that ends first,
      {"re:\\w+", "  a_1 ", true, 2, 3},
      {"re:a\\sb", "a\tb", true, 0, 3},
      {"re:a.c", "a\nc", false, 0, 0},
      {"re:a.c", "abc", true, 0, 3},
      {"re:^ab", "xab", false, 0, 0},
      {"re:ab$", "abab", true, 2, 4},
      {"re:(ab|cd)+e", "xcdabe", true, 1, 6},
      {"re:colou?r", "color", true, 0, 5},
      {"re:a^b", "a^b", true, 0, 3},
      {"re:a$b", "a$b", true, 0, 3},
      {"re:[\\d_]+", "x1_2y", true, 1, 2},
      {"re:a+b", "aab", true, 0, 3},
      {"re:[a-\\t]", "a", false, 0, 0},  // range end below its start is an error
      {"re:.\xc3", "a\xc3", true, 0, 2},  // a lone lead byte is its own code point
      {"re:\xc3\xa9.", "\xc3\xa9t\xc3\xa9", true, 0, 2},
      {"re:b*", "aaa", true, 0, 0},
      {"re:(a|ab)(c|bcd)", "abcd", true, 0, 3},
  };
  for (const Case& c : cases) {
    Outcome o = MatchOnce(c.keyword, c.text);
    EXPECT_EQ(o.matched, c.matched) << c.keyword << " on " << c.text;
    if (o.matched && c.matched) {
      EXPECT_EQ(o.start, c.start) << c.keyword << " on " << c.text;
      EXPECT_EQ(o.end, c.end) << c.keyword << " on " << c.text;
    }
  }
}

// A failed compile is cached like a good one, so the second lookup has to report the error again.
// Searching with such a pattern finds nothing, even in a text made of pieces of the patterns.
TEST(Pattern, MalformedPatternsAreErrorsAndStayCached) {
  const char* bad[] = {"re:[b-a]", "re:[a-\\d]", "re:[abc", "re:(a", "re:a)", "re:ab\\", "re:[^", "re:[a\\"};
  for (const char* k : bad) {
    const CompiledPattern& p = GetCompiledPattern(k);
    EXPECT_TRUE(p.error) << k;
    EXPECT_FALSE(MatchOnce(k, "a)b]c[abc(a").matched) << k;
    EXPECT_TRUE(GetCompiledPattern(k).error) << k;
  }
  // The brackets balance, but 5000 nested groups must still come back as an error.
  std::string deep = "re:" + std::string(5000, '(') + "a" + std::string(5000, ')');
  EXPECT_TRUE(GetCompiledPattern(deep).error);
}

TEST(Pattern, LiteralTest) {
  EXPECT_TRUE(GetCompiledPattern("re:abc").isLiteral);
  // Braces are ordinary characters in this language, so {1} is no repeat count and the keyword
  // stays a literal.
  EXPECT_TRUE(GetCompiledPattern("re:a-b_c{1}").isLiteral);
  EXPECT_FALSE(GetCompiledPattern("re:a.c").isLiteral);
  EXPECT_EQ(GetCompiledPattern("re:abc").literal, "abc");
}

TEST(Pattern, SearchFromAndEndAnchor) {
  const CompiledPattern& p = GetCompiledPattern("re:$");
  std::vector<uint32_t> cps = {'a', 'b'};
  // Starting both at 9 shows that a successful search really writes its range.
  size_t s = 9, e = 9;
  EXPECT_FALSE(p.Search(cps, s, e, 0));
  EXPECT_TRUE(GetCompiledPattern("re:$").Search(cps, s, e, 2));
  EXPECT_EQ(s, 2u);
  // Index 3 lies past the end of the two code points and must give no match, not even an empty
  // one.
  EXPECT_FALSE(GetCompiledPattern("re:$").Search(cps, s, e, 3));
  EXPECT_FALSE(GetCompiledPattern("re:^a").Search(cps, s, e, 1));
}

TEST(Pattern, PathologicalPatternStaysLinear) {
  // (a*)*b over a long run of a: a backtracking matcher would never finish.
  std::string text(200000, 'a');
  EXPECT_FALSE(MatchOnce("re:(a*)*(a|b)*c", text).matched);
  // Four letters already split into a and aa in five ways, and the number grows like the Fibonacci
  // series. With no b in the text, a backtracking matcher would try them all.
  EXPECT_FALSE(MatchOnce("re:(a|aa)*b", text).matched);
}

TEST(Pattern, PatternsPastTheSizeBoundAreRefused) {
  // Refused and accepted patterns come in pairs of one shape, such as 5000 and 900 classes, so the
  // bound must lie between them. The members of a single class count towards the size too.
  struct {
    std::string keyword;
    bool refused;
  } cases[] = {
      {"re:" + Repeat("a?", 2000) + Repeat("a", 2000), true},
      {"re:" + Repeat("[a-z]", 5000), true},
      {"re:a" + Repeat("*", 100000), true},
      {"re:" + Repeat("|", 100000), true},
      {"re:[" + Repeat("a", 100000) + "]", true},
      {"re:" + Repeat("(ab|c)", 1000), true},
      {"re:" + Repeat("[a-z]", 900), false},
      {"re:" + Repeat("a?", 300) + Repeat("a", 300), false},
  };
  const std::string text(1200000, 'a');
  for (const auto& c : cases) {
    const CompiledPattern& p = GetCompiledPattern(c.keyword);
    EXPECT_EQ(p.tooLarge != 0, c.refused) << c.keyword.size();
    EXPECT_EQ(p.error != 0, c.refused) << c.keyword.size();
    if (c.refused) {
      // A refused pattern keeps no states, so matching returns false at once even on the long
      // text.
      EXPECT_TRUE(p.states.empty());
      EXPECT_FALSE(p.MatchesUtf8(text.data(), text.size()));
    }
  }
}

TEST(Pattern, SearchWorkIsBounded) {
  // Within the size bound, but its deterministic states pass their bound at once and hundreds of
  // automaton states stay alive: the search gives up once it has spent its budget.
  std::string keyword = "re:(a|b)*a";
  // With these fourteen classes after the a, a deterministic state has to remember which of the
  // last fifteen letters were an a, up to 2^15 = 32768 combinations.
  for (int i = 0; i < 14; ++i) keyword += "[ab]";
  for (int i = 0; i < 600; ++i) keyword += "[a-c]?";
  // The text holds only a and b, so no match can end the search early.
  keyword += "z";
  std::string text = RandomAb(30000, 9);
  const CompiledPattern& p = GetCompiledPattern(keyword);
  ASSERT_FALSE(p.error);
  EXPECT_FALSE(p.MatchesUtf8(text.data(), text.size()));
  // A false result alone could also mean that nothing matched; this flag tells the two apart. It
  // belongs to the latest search, as the check after the ordinary pattern shows.
  EXPECT_TRUE(PatternWorkGaveUp());
  const uint64_t budget = kPatternStepsBase + kPatternStepsPerUnit * text.size();
  EXPECT_LE(PatternStepsTaken(), budget + 2 * kPatternSizeMax);
  std::vector<uint32_t> cps;
  DecodeUtf8(text, cps, nullptr);
  size_t s = 0, e = 0;
  EXPECT_FALSE(p.Search(cps, s, e, 0));
  // The text is ASCII, so it has as many code points as bytes and the same budget applies to
  // Search.
  EXPECT_LE(PatternStepsTaken(), budget + 2 * kPatternSizeMax);
  // An ordinary pattern on the same text stays well inside its budget and finds its match.
  const CompiledPattern& q = GetCompiledPattern("re:(ab|ba)?a{0}b+a$|aab");
  EXPECT_TRUE(q.MatchesUtf8(text.data(), text.size()));
  EXPECT_FALSE(PatternWorkGaveUp());
}

TEST(Pattern, DecodeUtf8Offsets) {
  std::vector<uint32_t> cps;
  std::vector<size_t> off;
  DecodeUtf8("a\xc3\xa9\xf0\x9f\x98\x80\xc3z\xe2\x82", cps, &off);
  EXPECT_EQ(cps, (std::vector<uint32_t>{'a', 0xE9, 0x1F600, 0xC3, 'z', 0xE2, 0x82}));
  // There is one more offset than code points: the last, 11, is the length of the text. The three
  // bytes of broken sequences each become a code point of their own, at offsets 7, 9 and 10.
  EXPECT_EQ(off, (std::vector<size_t>{0, 1, 3, 7, 8, 9, 10, 11}));
}

TEST(PatternCache, NinthKeywordEvictsLeastRecentlyUsed) {
  // Fill the eight slots with fresh keywords, so their ticks are in order.
  std::vector<const CompiledPattern*> slot;
  // The addresses identify the slots, so comparing them later shows which slot a lookup used.
  for (int i = 0; i < 8; ++i) slot.push_back(&GetCompiledPattern("re:k" + std::to_string(i) + ".x"));
  EXPECT_EQ(&GetCompiledPattern("re:k0.x"), slot[0]);  // hit: k1 is now the oldest
  const CompiledPattern* ninth = &GetCompiledPattern("re:k8.x");
  EXPECT_EQ(ninth, slot[1]);
  // k1 was evicted: looking it up compiles it again in the then oldest slot (k2's).
  EXPECT_EQ(&GetCompiledPattern("re:k1.x"), slot[2]);
  // k3 was next in line to be evicted but is still in its slot, so the two misses cost only k1 and
  // k2.
  EXPECT_EQ(&GetCompiledPattern("re:k3.x"), slot[3]);
}

// Random patterns of the whole language over texts of few letters, so matches are common.
std::string RandomPattern(std::mt19937& rng, int depth) {
  std::string s;
  int atoms = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < atoms; ++i) {
    // Groups are the last two of eight choices and cannot be drawn below depth 2, which ends the
    // recursion.
    switch (rng() % (depth > 2 ? 6 : 8)) {
      case 0: s += "a"; break;
      case 1: s += "b"; break;
      case 2: s += "."; break;
      case 3: s += "\\d"; break;
      case 4: {
        const char* classes[] = {"[ab]", "[^a]", "[a-c]", "[]a]", "[b-]", "[\\w]", "[\xc3\xa9-\xe4\xb8\xad]"};
        s += classes[rng() % 7];
        break;
      }
      case 5: s += "\xc3\xa9"; break;
      default: s += "(" + RandomPattern(rng, depth + 1) + (rng() % 2 ? "|" + RandomPattern(rng, depth + 1) : "") + ")";
    }
    const char* quant[] = {"", "", "*", "+", "?", "*?"};
    s += quant[rng() % 6];
  }
  return s;
}

// SearchAutomaton is the reference: MatchesUtf8 must give the same answer from the start of the
// text, and Search the same answer and range from a random position.
TEST(PatternDfa, AgreesWithTheAutomaton) {
  std::mt19937 rng(99);
  const char* pieces[] = {"a", "b", "A", "1", "-", "]", "\n", "\xc3\xa9", "\xe4\xb8\xad", "\xc3", "\xf0\x9f\x98\x80"};
  for (int i = 0; i < 400; ++i) {
    std::string pattern = RandomPattern(rng, 0);
    if (rng() % 4 == 0) pattern = "^" + pattern;
    if (rng() % 4 == 0) pattern += "$";
    const CompiledPattern& p = GetCompiledPattern("re:" + pattern);
    // Only compiled automatons are compared, so literals and malformed patterns are passed over.
    if (p.isLiteral || p.error) continue;
    for (int t = 0; t < 20; ++t) {
      std::string text;
      size_t len = rng() % 12;
      // No piece begins with a continuation byte, so the single \xc3 stays a broken sequence
      // whatever follows it.
      for (size_t k = 0; k < len; ++k) text += pieces[rng() % 11];
      std::vector<uint32_t> cps;
      DecodeUtf8(text, cps, nullptr);
      size_t s0 = 0, e0 = 0, s1 = 0, e1 = 0;
      bool nfa = p.SearchAutomaton(cps, s0, e0, 0);
      EXPECT_EQ(p.MatchesUtf8(text.data(), text.size()), nfa) << pattern << " on " << text;
      // The end of the text is a possible start as well, where only an empty match can be found.
      size_t from = cps.empty() ? 0 : rng() % (cps.size() + 1);
      bool a = p.SearchAutomaton(cps, s0, e0, from);
      bool b = p.Search(cps, s1, e1, from);
      EXPECT_EQ(a, b) << pattern << " on " << text << " from " << from;
      if (a && b) {
        EXPECT_EQ(s0, s1) << pattern << " on " << text;
        EXPECT_EQ(e0, e1) << pattern << " on " << text;
      }
      // UTF-16 text is read as its UTF-8 form with A-Z lower-cased.
      std::wstring wide = Utf8ToWide(text.data(), text.size());
      // Made from the wide text and not from text itself, so whatever the conversion does to a
      // broken byte is the same on both sides.
      std::string lowered = WideToUtf8(wide);
      for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
      EXPECT_EQ(p.MatchesUtf16(wide.data(), wide.size()), p.MatchesUtf8(lowered.data(), lowered.size()))
          << pattern << " on " << text;
    }
  }
}

// The required run is a string of plain characters that a match must contain, or empty if there is
// none. In ab+cd the plus keeps the b but ends the run, and cd is no longer than ab, so the first
// stays. A group adds nothing, as (ab)+ shows, and an alternative at the top level leaves no run
// at all.
TEST(PatternDfa, RequiredRun) {
  auto run = [](const char* keyword) {
    const std::vector<uint32_t>& r = GetCompiledPattern(keyword).required;
    return std::string(r.begin(), r.end());
  };
  EXPECT_EQ(run("re:lib/python[0-9.]+/.*\\.pyc?$"), "lib/python");
  EXPECT_EQ(run("re:^+a.x"), "+a");
  EXPECT_EQ(run("re:ab+cd"), "ab");
  EXPECT_EQ(run("re:xa?bc*de"), "de");
  EXPECT_EQ(run("re:(ab)+c\\n\\dq"), "c\n");
  EXPECT_EQ(run("re:[xy]ab|cde"), "");
  EXPECT_EQ(run("re:a(b|c)"), "a");
  // Escapes ignore case as the compiler reads them: \W is the word class, \N a line feed.
  EXPECT_EQ(run("re:a\\Wcd"), "cd");
  EXPECT_EQ(run("re:x\\Ny"), "x\ny");
  const std::wstring text = L"a b";
  EXPECT_TRUE(GetCompiledPattern("re:\\W").MatchesUtf16(text.data(), text.size()));
  EXPECT_TRUE(GetCompiledPattern("re:b\\D").MatchesUtf16(L"xb1", 3));  // \D is the digit class too
}

TEST(PatternDfa, UnpairedSurrogatesReadAsReplacement) {
  const std::wstring text = {L'x', static_cast<wchar_t>(0xD800), L'y', static_cast<wchar_t>(0xDC00)};
  EXPECT_TRUE(GetCompiledPattern("re:x\xef\xbf\xbdy.$").MatchesUtf16(text.data(), text.size()));
  // The two surrogates form one code point, which the single dot takes, and the B is lower-cased
  // before it meets the b.
  const std::wstring pair = {L'a', static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), L'B'};
  EXPECT_TRUE(GetCompiledPattern("re:^a.b$").MatchesUtf16(pair.data(), pair.size()));
}

TEST(PatternDfa, PastTheBoundTheAutomatonAnswers) {
  // The twelfth letter from the end is an a: the deterministic states number in the thousands.
  std::string pattern = "re:a";
  for (int i = 0; i < 12; ++i) pattern += "[ab]";
  pattern += "$";
  std::string text = RandomAb(40000, 5);
  const CompiledPattern& p = GetCompiledPattern(pattern);
  for (int cut : {40000, 39999, 39998, 25000, 12}) {
    std::string t = text.substr(0, static_cast<size_t>(cut));
    // The a is followed by exactly twelve letters, so it stands at size - 13, and the cut of 12
    // letters is too short to match.
    bool want = t.size() >= 13 && t[t.size() - 13] == 'a';
    EXPECT_EQ(p.MatchesUtf8(t.data(), t.size()), want) << cut;
  }
  EXPECT_LE(p.dfa.sets.size(), kPatternDfaStatesMax);
  // Tracking an a among the last thirteen letters takes up to 2^13 = 8192 states, so the answers
  // above had to stay right after the table was full.
  EXPECT_EQ(p.dfa.sets.size(), kPatternDfaStatesMax);  // the bound was reached on the way
}

}  // namespace
