// The drawer's one matching rule: a query is words split at blanks and tabs, and an item matches
// when every word matches. A word of more than 3 characters beginning with "re:" is a pattern.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/search/text_find.h"

struct CompiledPattern;

struct HitRange {
  int32_t begin;  // UTF-16 offsets, end exclusive
  int32_t end;
};

// UTF-8, split at blanks and tabs, empty pieces dropped; pattern words A-Z lower-cased, the others
// case-folded (FoldUtf8).
void SplitKeywords(const std::wstring& query, std::vector<std::string>& out);
// Both already lower-cased.
bool MatchKeyword(const std::string& keyword, const std::string& text);
// Every word of the drawer's QueryText matches the name.
bool MatchesQuery(const std::wstring& name);
// Plain words case-sensitively (the caller folded both sides); pattern words as MatchKeyword. The
// keywords are prepared once while they stay the same.
bool MatchesAllKeywords(const std::wstring& text, const std::vector<std::wstring>& keywords);
bool MatchesAllKeywords(const char16_t* text, size_t length, const std::vector<std::wstring>& keywords);
// A needle that every text MatchesAllKeywords accepts holds: the longest plain word or run that a
// pattern requires. False when there is none.
bool KeywordsLeadNeedle(const std::vector<std::wstring>& keywords, WordNeedle& out);
// Filter mode: DisplayRows := the BrowseListing paths whose name part matches; returns RowsTotal.
int32_t ApplyListFilter();
// Up to maxCount ranges of the pattern keyword in the text, in text order.
void FindHitRanges(const std::string& keyword, const std::wstring& text, std::vector<HitRange>& out, size_t maxCount);

bool IsPatternWord(const std::wstring& word);
// A pattern word of the query is refused for its size (it matches nothing).
bool QueryRefusesPattern(const std::wstring& query);

// A query prepared once for many texts: its words split, converted and folded up front, so a
// text is matched without a conversion or an allocation. Used on the thread that prepared it.
struct QueryWord {
  bool pattern = false;
  std::string keyword;       // pattern words: UTF-8 with A-Z lower-cased
  bool viaNeedle = false;    // plain words, and literal patterns found through the needle
  // A folded word holding a surrogate pair: the needle is the folded word, found in the text
  // folded first (a per-unit table cannot fold pairs).
  bool foldTextFirst = false;
  WordNeedle needle;
  const CompiledPattern* compiled = nullptr;
};

struct QueryMatcher {
  std::vector<QueryWord> words;
  bool resolved = false;     // `compiled` taken, at cacheMisses misses of the cache
  uint32_t cacheMisses = 0;
  bool lookupEach = false;   // more pattern words than cache slots: looked up at each use
};

// The words of a query split at blanks and tabs; plain words match ignoring case (the neutral
// folding) when foldPlainWords is set, else exactly.
void PrepareQuery(const std::wstring& query, bool foldPlainWords, QueryMatcher& out);
// Given words, plain ones matched exactly (MatchesAllKeywords's rule).
void PrepareKeywords(const std::vector<std::wstring>& keywords, QueryMatcher& out);
bool QueryMatches(QueryMatcher& matcher, const wchar_t* text, size_t length);
bool QueryMatches(QueryMatcher& matcher, const char16_t* text, size_t length);
// QueryMatches's answer for a query of patterns only over text of ASCII bytes, matched as they
// stand: 1 or 0; -1 when it is not decided so (a plain or literal word, a byte beyond ASCII met
// before the answer).
int QueryMatchesAscii(QueryMatcher& matcher, const char* text, size_t length);
