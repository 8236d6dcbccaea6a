#include "Drawer/search/query_match.h"

#include <gtest/gtest.h>

#include "Drawer/core/drawer_state.h"
#include "Drawer/search/text_find.h"

namespace {

TEST(QueryMatch, SplitKeywords) {
  std::vector<std::string> words;
  SplitKeywords(L"  Report\t2024  RE:^A\u00c9 ", words);
  EXPECT_EQ(words, (std::vector<std::string>{"report", "2024", "re:^a\xc3\x89"}));
  SplitKeywords(L" \t ", words);
  EXPECT_TRUE(words.empty());
}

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

TEST(QueryMatch, MatchesAllKeywordsIsCaseSensitiveForPlainWords) {
  EXPECT_TRUE(MatchesAllKeywords(L"c:\\data\\report.txt", {L"report", L"re:\\.txt$"}));
  EXPECT_FALSE(MatchesAllKeywords(L"c:\\data\\report.txt", {L"Report"}));
  EXPECT_TRUE(MatchesAllKeywords(L"c:\\Data", {L"RE:d"}));
  EXPECT_TRUE(MatchesAllKeywords(L"x", {}));
}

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
  EXPECT_EQ(Hits("re:xy", L"\xd83d" L"\xde00" L"\u00e9xy", 256), (R{{3, 5}}));
  EXPECT_EQ(Hits("re:x*", L"ab", 256), (R{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(Hits("re:[", L"[[", 256), R{});
  EXPECT_EQ(Hits("re:\\d+", L"a12b345", 256), (R{{1, 2}, {2, 3}, {4, 5}, {5, 6}, {6, 7}}));
}

TEST(TextFind, FoldedSearch) {
  EXPECT_TRUE(WideContainsFolded(L"Stra\u00dfe \u0416\u0401", L"\u0436\u0451"));
  EXPECT_TRUE(WideContainsFolded(L"\u0391\u0392", L"\u03b1\u03b2"));
  EXPECT_TRUE(WideContainsFolded(L"x", L""));
  EXPECT_FALSE(WideContainsFolded(L"ab", L"abc"));
  EXPECT_TRUE(WideContainsNoCase(L"\u00c9T\u00c9", L"\u00e9t\u00e9"));
}

}  // namespace
