/*
 * Checks how a typed query becomes words and how those words are tested against text, for plain
 * words and for words that start with "re:". The table tests set QueryText or prepare a
 * QueryMatcher and compare the answer with a fixed one, while the random tests compare the fast
 * searches with slow place-by-place loops kept here. QueryText, BrowseListing and DisplayRows are
 * shared globals, so the tests that fill them empty them again. WorkSteps is read before and after
 * a search, so that its cost is checked by count and not by time.
 */
#include "Drawer/search/query_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Drawer/core/drawer_state.h"
#include "Drawer/search/pattern.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"
#include "common/work_count.h"

namespace {

TEST(QueryMatch, SplitKeywords) {
  std::vector<std::string> words;
  SplitKeywords(L"  Report\t2024  RE:^A\u00c9 ", words);
  EXPECT_EQ(words, (std::vector<std::string>{"report", "2024", "re:^a\xc3\x89"}));
  SplitKeywords(L" \t ", words);
  EXPECT_TRUE(words.empty());
}

// A bare "re:" counts as plain text, so it is found in "are: yes" but not in "area". A malformed
// pattern such as "(a" or "[b-a]" matches nothing, even where its characters stand in the name,
// and fails the whole query because all words must match. Braces are literal, so "\d{2}" needs a
// digit followed by "{2}".
TEST(QueryMatch, MatchesQueryTable) {
  struct Case {
    const wchar_t* query;
    const wchar_t* name;
    bool matched;
  } cases[] = {
      {L"", L"anything", true},
      {L" \t ", L"anything", true},
      {L"report 2024", L"2024 Annual REPORT.pdf", true},
      {L"report 2024", L"report 2023.pdf", false},
      {L"re:", L"are: yes", true},
      {L"re:", L"area", false},
      {L"RE:^a", L"Apple.txt", true},
      {L"RE:^a", L"banana", false},
      {L"re:(a", L"(a", false},
      {L"x re:[b-a]", L"x", false},
      {L"\u00c9T\u00c9", L"r\u00e9sum\u00e9 \u00e9t\u00e9", true},  // plain words fold beyond ASCII
      {L"re:\u00e9", L"\u00c9", false},                                // patterns fold ASCII only
      {L"re:\\d{2}", L"a1{2}", true},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    QueryText = cases[i].query;
    EXPECT_EQ(MatchesQuery(cases[i].name), cases[i].matched) << "case " << i;
  }
  QueryText.clear();
}

// The keywords are handed over directly, without the lowering that SplitKeywords does, so "Report"
// misses "report". The "re:" prefix is still recognised in either case, and an empty list matches
// any text.
TEST(QueryMatch, MatchesAllKeywordsIsCaseSensitiveForPlainWords) {
  EXPECT_TRUE(MatchesAllKeywords(L"c:\\data\\report.txt", {L"report", L"re:\\.txt$"}));
  EXPECT_FALSE(MatchesAllKeywords(L"c:\\data\\report.txt", {L"Report"}));
  EXPECT_TRUE(MatchesAllKeywords(L"c:\\Data", {L"RE:d"}));
  EXPECT_TRUE(MatchesAllKeywords(L"x", {}));
}

// "C:\report\a.txt" has the word only in its folder and drops out, while a row without a backslash
// is tested whole. A blank query keeps all four rows, even "C:\x\", whose name part is empty.
TEST(QueryMatch, ApplyListFilterMatchesNamePartOnly) {
  BrowseListing = {L"C:\\report\\a.txt", L"C:\\x\\report.doc", L"C:\\x\\", L"plain report"};
  QueryText = L"report";
  EXPECT_EQ(ApplyListFilter(), 2);
  EXPECT_EQ(DisplayRows, (std::vector<std::wstring>{L"C:\\x\\report.doc", L"plain report"}));
  EXPECT_EQ(RowsTotal, 2);
  QueryText = L" ";
  EXPECT_EQ(ApplyListFilter(), 4);
  EXPECT_EQ(DisplayRows, BrowseListing);
  QueryText.clear();
  BrowseListing.clear();
  DisplayRows.clear();
}

std::vector<std::pair<int, int>> Hits(const char* keyword, const std::wstring& text, size_t n) {
  // The stale entry {7, 7} would show up in the result if FindHitRanges appended to its output
  // instead of replacing it.
  std::vector<HitRange> out = {{7, 7}};
  FindHitRanges(keyword, text, out, n);
  std::vector<std::pair<int, int>> r;
  for (const HitRange& h : out) r.push_back({h.begin, h.end});
  return r;
}

TEST(QueryMatch, FindHitRanges) {
  using R = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Hits("re:abc", L"ABC xabc", 256), (R{{0, 3}, {5, 8}}));
  EXPECT_EQ(Hits("re:abc", L"abc abc", 1), (R{{0, 3}}));
  EXPECT_EQ(Hits("re:a*c", L"aac", 256), (R{{0, 3}}));
  // A character above U+FFFF takes two UTF-16 units before the hit.
  EXPECT_EQ(Hits("re:b.", L"\xd83d" L"\xde00" L"bx\u00e9by", 256), (R{{2, 4}, {5, 7}}));
  // Offsets count UTF-16 units, not bytes: the surrogate pair takes units 0 and 1 and the accented
  // letter unit 2, so the hit is 3 to 5, although in UTF-8 it would start at byte 6.
  EXPECT_EQ(Hits("re:xy", L"\xd83d" L"\xde00" L"\u00e9xy", 256), (R{{3, 5}}));
  // A pattern that can match nothing gives an empty hit at each place, the end of the text
  // included, so callers must accept begin equal to end.
  EXPECT_EQ(Hits("re:x*", L"ab", 256), (R{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(Hits("re:[", L"[[", 256), R{});
  // A hit ends as soon as the pattern is satisfied, so "12" gives two one-digit hits and not one
  // of two digits.
  EXPECT_EQ(Hits("re:\\d+", L"a12b345", 256), (R{{1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 7}}));
}

TEST(TextFind, FoldedSearch) {
  struct Case {
    const wchar_t* text;
    const wchar_t* word;
    bool found;
  } cases[] = {
      {L"Stra\u00dfe \u0416\u0401", L"\u0436\u0451", true},
      {L"\u0391\u0392", L"\u03b1\u03b2", true},
      {L"\u03a3\u039f\u03a3", L"\u03c3\u03bf\u03c2", true},  // final sigma folds as sigma
      {L"x", L"", true},
      {L"ab", L"abc", false},
      {L"\u00c9T\u00c9", L"\u00e9t\u00e9", true},
      {L"\u0130", L"i", false},  // dotted capital I has only a Turkic or a full folding
      {L"a\xd801\xdc00" L"b", L"\xd801\xdc28", true},
      {L"a\xd801\xdc00" L"b", L"A\xd801\xdc28" L"B", true},
      {L"\xd801\xdc00", L"\xd801\xdc01", false},
  };
  for (const Case& c : cases) {
    QueryMatcher m;
    PrepareQuery(c.word, true, m);
    std::wstring text = c.text;
    EXPECT_EQ(QueryMatches(m, text.data(), text.size()), c.found) << WideToUtf8(c.word);
  }
}

// The slow reference for ContainsNeedle. A null fold compares units exactly; otherwise both sides
// go through the table. The bound adds the word's length to i rather than subtracting it from the
// text's, which would wrap when the word is longer.
bool NaiveContains(const std::u16string& text, const std::u16string& word, const uint16_t* fold) {
  auto f = [&](char16_t c) { return fold ? fold[static_cast<uint16_t>(c)] : static_cast<uint16_t>(c); };
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && f(text[i + k]) == f(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return word.empty();
}

TEST(TextFind, NeedleScanAgreesWithPlainCompare) {
  // Few distinct units, so hits are common and fall at every place of the eight-unit blocks;
  // \u00ff and \u0178 fold together, "k" has only one partner.
  const char16_t alphabet[] = {u'a', u'A', u'b', u'k', u'K', u'\u00ff', u'\u0178', u'\u0436', u'\u0416', u'-'};
  std::mt19937 rng(3);
  for (int i = 0; i < 3000; ++i) {
    std::u16string text, word;
    // Texts of 0 to 39 units and words of 0 to 4 cover empty input, texts shorter than one block
    // and hits that cross from one block into the next.
    size_t len = rng() % 40, wlen = rng() % 5;
    for (size_t k = 0; k < len; ++k) text += alphabet[rng() % 10];
    for (size_t k = 0; k < wlen; ++k) word += alphabet[rng() % 10];
    std::wstring wideText(text.begin(), text.end()), wideWord(word.begin(), word.end());
    // The same needle is used on char16_t and wchar_t text, under full folding, A-Z folding and
    // none, so a difference between the two unit types shows as well.
    for (const uint16_t* fold : {CaseFoldTable(), AsciiFoldTable(), static_cast<const uint16_t*>(nullptr)}) {
      WordNeedle n;
      PrepareNeedle(wideWord.data(), wideWord.size(), fold, n);
      bool want = NaiveContains(text, word, fold);
      EXPECT_EQ(ContainsNeedle(n, text.data(), text.size()), want);
      EXPECT_EQ(ContainsNeedle(n, wideText.data(), wideText.size()), want);
    }
  }
}

// The first place of the word in the text, A-Z ignoring case, compared place by place.
size_t NaiveFind(const std::string& text, const std::string& word, size_t from) {
  auto low = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < word.size() && low(text[i + k]) == low(word[k])) ++k;
    if (k == word.size()) return i;
  }
  // Not found is the text's length, the same value the searches under test are expected to give.
  return text.size();
}

// The searches of one word in one text: bytes, UTF-16 units and wide units, and as a query; each
// checked against the expected place, and their steps against the text's length.
void ExpectFoundAt(const std::string& text, const std::string& word, size_t from, size_t want, uint64_t stepsPerUnit) {
  // Widening the characters one by one keeps each offset the same in all three forms, so a single
  // expected place serves them all. This holds only for ASCII text.
  const std::u16string units(text.begin(), text.end());
  const std::wstring wide(text.begin(), text.end()), wideWord(word.begin(), word.end());
  WordNeedle needle;
  PrepareNeedle(wideWord.data(), wideWord.size(), CaseFoldTable(), needle);
  QueryMatcher query;
  PrepareQuery(wideWord, true, query);
  // The extra 64 gives short texts some room for fixed costs; for long ones the bound is in effect
  // a number of steps per unit.
  const uint64_t bound = stepsPerUnit * (text.size() + 64);
  uint64_t before = WorkSteps;
  EXPECT_EQ(FindAsciiNoCase(text.data(), text.size(), from, word), want);
  EXPECT_LE(WorkSteps - before, bound) << "bytes";
  before = WorkSteps;
  EXPECT_EQ(FindNeedle(needle, units.data(), units.size(), from), want);
  EXPECT_LE(WorkSteps - before, bound) << "units";
  // These two calls take no start and answer only yes or no, so they can be compared only when the
  // search begins at 0. Their steps are counted together, hence the doubled bound.
  if (from == 0) {
    before = WorkSteps;
    EXPECT_EQ(ContainsNeedle(needle, wide.data(), wide.size()), want != text.size());
    EXPECT_EQ(QueryMatches(query, wide.data(), wide.size()), want != text.size());
    EXPECT_LE(WorkSteps - before, 2 * bound) << "wide";
  }
}

// The line text has 120 times 10,001 units, so 8 steps per unit allow about 9.6 million. Comparing
// the 100,000-letter word afresh at each place would run up to 10,000 letters deep before the
// newline stops it, billions of steps in all.
TEST(TextFind, LongWordsOverLongRunsCostStepsLinearInTheText) {
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += std::string(10000, 'a') + "\n";
  std::string periodic;
  for (int i = 0; i < 100000; ++i) periodic += "aB";
  std::string periodicWord;
  for (int i = 0; i < 2000; ++i) periodicWord += "Ab";
  struct {
    const char* what;
    std::string text, word;
    size_t want;
  } cases[] = {
      {"a word of 100,000 letters over lines of 10,000", lines, std::string(100000, 'A'), lines.size()},
      {"a word of 9,000 letters over the same lines", lines, std::string(9000, 'A'), 0},
      {"a word that differs at its end, over one long run", std::string(200000, 'a') + "b",
       std::string(5000, 'a') + "B", 195000},
      {"a periodic word that never closes", periodic, periodicWord + "b", periodic.size()},
      {"a periodic word found late", periodic + "aa", periodicWord + "aa", periodic.size() - periodicWord.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFoundAt(c.text, c.word, 0, c.want, 8);
  }
  // Each line takes 10,001 units with its newline, so this search starts exactly on the second
  // line and must accept a hit at its very first place.
  ExpectFoundAt(lines, std::string(9000, 'a'), 10001, 10001, 8);
}

TEST(TextFind, LinearScanAgreesWithPlainCompare) {
  // Long runs of one letter in either case with a few others between, and words long enough that
  // the quick scan gives way to the linear one.
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    std::string text, word;
    while (text.size() < 4000) {
      text += std::string(rng() % 600, (rng() & 1) ? 'a' : 'A');
      text += "bab"[rng() % 3];
    }
    const size_t wlen = 1 + rng() % 500;
    for (size_t k = 0; k < wlen; ++k) word += rng() % 40 ? 'a' : 'b';
    // Half of the words are cut from the text so that long hits really occur. The cut starts below
    // 3000 and is at most 500 long, so it stays inside a text of at least 4000.
    if (rng() & 1) word = text.substr(rng() % 3000, wlen);
    const size_t from = rng() % 100;
    ExpectFoundAt(text, word, from, NaiveFind(text, word, from), 8);
  }
}

TEST(QueryMatch, AsciiLinesMatchAsTheirUnitsDo) {
  // A query of patterns answers for ASCII bytes as for the same text in UTF-16; a byte beyond
  // ASCII, or a plain or literal word, leaves the line to the full path.
  const char* queries[] = {"re:/(lib|share)/(python|perl)[0-9.]*(/dist-packages)?/.*\\.(py|pm)$", "re:^a.c", "re:x+$ re:^y",
                           "re:[A-Z]b", "re:\\d{2}"};
  const char* texts[] = {"/usr/lib/python3.11/dist-packages/a/B.PY", "/usr/share/perl/x.pm", "/usr/lib/python3/x.pyc",
                         "ABC", "zabc", "yxx", "y x", "Ab", "a1b22", "", "/usr/LIB/Perl5/Q.Pm"};
  for (const char* q : queries) {
    QueryMatcher m;
    PrepareQuery(Utf8ToWide(q, std::strlen(q)), true, m);
    for (const char* t : texts) {
      std::wstring wide = Utf8ToWide(t, std::strlen(t));
      // The byte search answers 1 for a match, 0 for none and -1 for undecided; on pure ASCII with
      // pattern words alone it must decide.
      EXPECT_EQ(QueryMatchesAscii(m, t, std::strlen(t)), QueryMatches(m, wide.data(), wide.size()) ? 1 : 0)
          << q << " on " << t;
    }
    // Beyond ASCII: undecided, unless the answer came before that byte.
    const char wideLine[] = "/usr/lib/python/\xC3\xA9.py";
    std::wstring wide = Utf8ToWide(wideLine, sizeof wideLine - 1);
    const int got = QueryMatchesAscii(m, wideLine, sizeof wideLine - 1);
    EXPECT_TRUE(got == -1 || got == (QueryMatches(m, wide.data(), wide.size()) ? 1 : 0)) << q;
    // The first pattern is tied to the end of the line, which lies past the non-ASCII bytes, so no
    // answer can come before them.
    if (q == queries[0]) EXPECT_EQ(got, -1);
  }
  for (const char* q : {"plain", "re:abc", "re:a.c plain"}) {
    QueryMatcher m;
    PrepareQuery(Utf8ToWide(q, std::strlen(q)), true, m);
    EXPECT_EQ(QueryMatchesAscii(m, "abc", 3), -1) << q;
  }
}

TEST(QueryMatch, PreparedQueryOutlivesCacheTraffic) {
  // Ten pattern words (more than the cache's slots) and lookups by others between texts.
  std::wstring query = L"plain";
  // Each pattern, such as "0?.", matches any text with at least one character, so only the word
  // "plain" decides the results below.
  for (int i = 0; i < 10; ++i) query += L" re:" + std::to_wstring(i) + L"?.";
  QueryMatcher m;
  PrepareQuery(query, true, m);
  EXPECT_TRUE(QueryMatches(m, L"PLAIN x", 7));
  for (int i = 0; i < 9; ++i) GetCompiledPattern("re:other" + std::to_string(i) + "+");
  EXPECT_TRUE(QueryMatches(m, L"xPlainx", 7));
  EXPECT_FALSE(QueryMatches(m, L"plai", 4));
  QueryMatcher few;
  PrepareQuery(L"re:^a.c re:b+", true, few);
  EXPECT_TRUE(QueryMatches(few, u"ABCb", 4));
  // Nine more lookups push other patterns through the cache; the prepared query must still give
  // the right answers. "xabc" contains a b, so it fails only through "^a.c".
  for (int i = 0; i < 9; ++i) GetCompiledPattern("re:evict" + std::to_string(i) + "+");
  EXPECT_TRUE(QueryMatches(few, u"AbCB", 4));
  EXPECT_FALSE(QueryMatches(few, u"xabc", 4));
}

TEST(QueryMatch, LiteralPatternWordsOnWideText) {
  // Matched through the needle (A-Z folded only), or through the UTF-8 form when the literal
  // holds U+FFFD, which an unpaired surrogate in the text also becomes.
  const std::wstring lone = {L'a', static_cast<wchar_t>(0xD800), L'b'};
  struct Case {
    std::wstring query;
    std::wstring text;
    bool matched;
  } cases[] = {
      {L"re:abc", L"xABCx", true},
      {L"re:\u00e9t\u00e9", L"\u00c9T\u00c9", false},
      {L"re:\u00e9t\u00e9", L"\u00e9T\u00e9", true},
      {L"re:a\ufffdb", lone, true},
      {L"re:a\ufffdb", L"a\ufffdb", true},
      {L"re:ab", lone, false},
  };
  for (const Case& c : cases) {
    QueryMatcher m;
    PrepareQuery(c.query, true, m);
    EXPECT_EQ(QueryMatches(m, c.text.data(), c.text.size()), c.matched) << WideToUtf8(c.query);
  }
}

TEST(Utf, UnitsAsUtf8ToWideMakesThem) {
  // Random bytes, many of them UTF-8 pieces: the units written are what Utf8ToWide makes.
  std::mt19937 rng(11);
  const unsigned char bytes[] = {'a', 'Z', 0x80, 0xBF, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0xED, 0xA0, 0xFF, 0xC0};
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (size_t k = rng() % 12; k > 0; --k) text += static_cast<char>(bytes[rng() % sizeof bytes]);
    // One unit per byte is enough, since even a four-byte sequence gives only two units. The extra
    // one keeps the buffer non-empty when the text is.
    std::vector<char16_t> units(text.size() + 1);
    size_t n = Utf8ToUtf16Units(text.data(), text.size(), units.data());
    EXPECT_EQ(std::wstring(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(n)),
              Utf8ToWide(text.data(), text.size()));
  }
}

}  // namespace
