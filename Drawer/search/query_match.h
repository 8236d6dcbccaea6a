// The drawer's one matching rule: a query is words split at blanks and tabs, and an item matches
// when every word matches. A word of more than 3 characters beginning with "re:" is a pattern.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HitRange {
  int32_t begin;  // UTF-16 offsets, end exclusive
  int32_t end;
};

// UTF-8, A-Z lower-cased, split at blanks and tabs, empty pieces dropped.
void SplitKeywords(const std::wstring& query, std::vector<std::string>& out);
// Both already lower-cased.
bool MatchKeyword(const std::string& keyword, const std::string& text);
// Every word of the drawer's QueryText matches the name.
bool MatchesQuery(const std::wstring& name);
// Plain words case-sensitively (the caller lower-cased both sides); pattern words as MatchKeyword.
bool MatchesAllKeywords(const std::wstring& text, const std::vector<std::wstring>& keywords);
// Filter mode: DisplayRows := the BrowseListing paths whose name part matches; returns RowsTotal.
int32_t ApplyListFilter();
// Up to maxCount ranges of the pattern keyword in the text, in text order.
void FindHitRanges(const std::string& keyword, const std::wstring& text, std::vector<HitRange>& out, size_t maxCount);

bool IsPatternWord(const std::wstring& word);
