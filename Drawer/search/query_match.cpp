/*
 * Decides whether a text satisfies a query whose words must all match, each one plain text or an
 * "re:" pattern. Preparing a query turns its words into needles or compiled patterns, and matching
 * then tests the words in order and stops at the first that fails. Compiled patterns are borrowed
 * from a cache, so a matcher remembers the cache's miss count and fetches them again once it has
 * moved. The listing filter and the hit ranges for a single keyword build on the same pieces.
 */
#include "Drawer/search/query_match.h"

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/search/pattern.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Pattern keywords and the texts searched for their literals both pass through here, so their
// bytes compare equal whatever the ASCII case.
std::string LowerUtf8(const std::wstring& text) {
  std::string bytes = WideToUtf8(text);
  AsciiLowerInPlace(bytes);
  return bytes;
}

}  // namespace

// The length test leaves a bare "re:" a plain word; "RE:a" is a pattern.
bool IsPatternWord(const std::wstring& w) {
  return w.size() > 3 && (w[0] == L'r' || w[0] == L'R') && (w[1] == L'e' || w[1] == L'E') && w[2] == L':';
}

// Splits at the same blanks as PrepareQuery and compiles the pattern words until one is too large.
// A query without pattern words is never refused.
bool QueryRefusesPattern(const std::wstring& query) {
  size_t i = 0;
  while (i < query.size()) {
    while (i < query.size() && IsBlank(query[i])) ++i;
    size_t begin = i;
    while (i < query.size() && !IsBlank(query[i])) ++i;
    std::wstring word = query.substr(begin, i - begin);
    if (IsPatternWord(word) && GetCompiledPattern(LowerUtf8(word)).tooLarge) return true;
  }
  return false;
}

void SplitKeywords(const std::wstring& query, std::vector<std::string>& out) {
  out.clear();
  std::string bytes = LowerUtf8(query);
  size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    size_t begin = i;
    while (i < bytes.size() && bytes[i] != ' ' && bytes[i] != '\t') ++i;
    // Trailing blanks leave an empty last word, which is dropped.
    if (i == begin) continue;
    std::string word = bytes.substr(begin, i - begin);
    // Plain words are folded as the names and texts they are matched against.
    if (!(word.size() > 3 && word.compare(0, 3, "re:") == 0)) word = FoldUtf8(word);
    out.push_back(std::move(word));
  }
}

// Compares bytes as they are, so the keyword must be in the form SplitKeywords gives and the text
// folded to suit. An empty keyword matches every text.
bool MatchKeyword(const std::string& keyword, const std::string& text) {
  if (keyword.size() > 3 && keyword.compare(0, 3, "re:") == 0) {
    const CompiledPattern& p = GetCompiledPattern(keyword);
    if (p.isLiteral) return text.find(p.literal) != std::string::npos;
    return p.MatchesUtf8(text.data(), text.size());
  }
  return text.find(keyword) != std::string::npos;
}

namespace {

// Chooses how Matches will test the word: a needle on the text as it stands, a needle on a folded
// copy, or the compiled pattern. The fold table concerns plain words only.
void PrepareWord(const std::wstring& word, const uint16_t* fold, QueryMatcher& out) {
  QueryWord w;
  if (IsPatternWord(word)) {
    w.pattern = true;
    w.keyword = LowerUtf8(word);
    const CompiledPattern& p = GetCompiledPattern(w.keyword);
    if (p.isLiteral) {
      // The literal's bytes in the text's UTF-8 form are its units in the text, except where an
      // unpaired surrogate (U+FFFD in UTF-8) is involved.
      std::wstring units = Utf8ToWide(p.literal.data(), p.literal.size());
      if (units.find(L'\xFFFD') == std::wstring::npos) {
        w.viaNeedle = true;
        PrepareNeedle(units.data(), units.size(), AsciiFoldTable(), w.needle);
      }
    }
  } else if (fold == CaseFoldTable() && HasSurrogatePair(word.data(), word.size())) {
    // The word is folded as a whole here and Matches folds a copy of each text the same way, so
    // the needle itself gets no table.
    w.viaNeedle = w.foldTextFirst = true;
    std::wstring folded = word;
    FoldCaseInPlace(folded.data(), folded.size());
    PrepareNeedle(folded.data(), folded.size(), nullptr, w.needle);
  } else {
    w.viaNeedle = true;
    PrepareNeedle(word.data(), word.size(), fold, w.needle);
  }
  out.words.push_back(std::move(w));
}

// Takes the patterns from this thread's cache. With no more pattern words than the cache has
// slots, none evicts another, and the pointers hold until the next miss.
void ResolvePatterns(QueryMatcher& m) {
  std::vector<const std::string*> distinct;
  for (QueryWord& w : m.words) {
    if (!w.pattern || w.viaNeedle) continue;
    w.compiled = &GetCompiledPattern(w.keyword);
    bool seen = false;
    for (const std::string* k : distinct) seen = seen || *k == w.keyword;
    if (!seen) distinct.push_back(&w.keyword);
  }
  // Repeated patterns count once. With nine different ones a stored pointer could be evicted by a
  // later lookup, so Matches looks each up right before using it.
  m.lookupEach = distinct.size() > 8;
  // Read after the loop, because its own lookups may miss; an earlier count would look outdated at
  // the next match.
  m.cacheMisses = PatternCacheMisses();
  m.resolved = true;
}

// Freshly prepared words have no compiled pointer yet; clearing the flag makes the next match
// fetch them first.
void Finish(QueryMatcher& m) { m.resolved = false; }

template <typename Unit>
bool Matches(QueryMatcher& m, const Unit* text, size_t length) {
  // A miss since the last resolve may have evicted a pattern that a word still points to.
  if (!m.resolved || m.cacheMisses != PatternCacheMisses()) ResolvePatterns(m);
  for (QueryWord& w : m.words) {
    bool ok;
    if (w.foldTextFirst) {
      // Kept per thread so that its storage is reused from text to text.
      thread_local std::vector<char16_t> folded;
      folded.assign(text, text + length);
      FoldCaseInPlace(folded.data(), folded.size());
      ok = ContainsNeedle(w.needle, folded.data(), folded.size());
    } else if (w.viaNeedle) {
      ok = ContainsNeedle(w.needle, text, length);
    } else {
      const CompiledPattern* p = w.compiled;
      if (m.lookupEach) p = &GetCompiledPattern(w.keyword);
      if (p->isLiteral) {
        // Reached by literals that could not become a needle; the text is converted to UTF-8 and
        // searched by bytes.
        ok = LowerUtf8(std::wstring(text, text + length)).find(p->literal) != std::string::npos;
      } else {
        ok = p->MatchesUtf16(text, length);
      }
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// A query of blanks alone gives no words, and such a matcher accepts every text.
void PrepareQuery(const std::wstring& q, bool foldPlainWords, QueryMatcher& out) {
  out.words.clear();
  size_t i = 0;
  while (i < q.size()) {
    while (i < q.size() && IsBlank(q[i])) ++i;
    size_t begin = i;
    while (i < q.size() && !IsBlank(q[i])) ++i;
    if (i > begin) PrepareWord(q.substr(begin, i - begin), foldPlainWords ? CaseFoldTable() : nullptr, out);
  }
  Finish(out);
}

// Keywords are not split again: one containing a blank stays a single word.
void PrepareKeywords(const std::vector<std::wstring>& keywords, QueryMatcher& out) {
  out.words.clear();
  for (const std::wstring& k : keywords) PrepareWord(k, nullptr, out);
  Finish(out);
}

bool QueryMatches(QueryMatcher& m, const wchar_t* text, size_t length) { return Matches(m, text, length); }
bool QueryMatches(QueryMatcher& m, const char16_t* text, size_t length) { return Matches(m, text, length); }

// Returns 1 when every word matches and -1 when it meets a word that is not a non-literal pattern.
// Any other result of a pattern ends the test and is passed on, even if later words could not be
// handled here.
int QueryMatchesAscii(QueryMatcher& m, const char* text, size_t length) {
  if (!m.resolved || m.cacheMisses != PatternCacheMisses()) ResolvePatterns(m);
  for (const QueryWord& w : m.words) {
    if (!w.pattern || w.viaNeedle || w.foldTextFirst) return -1;
    const CompiledPattern* p = m.lookupEach ? &GetCompiledPattern(w.keyword) : w.compiled;
    if (p->isLiteral) return -1;
    int found = p->MatchesAsciiText(text, length);
    if (found != 1) return found;
  }
  return 1;
}

namespace {

// The static matcher is shared by all threads and changed while matching, so calls must not
// overlap.
bool MatchesQueryText(const wchar_t* name, size_t length) {
  // The drawer's query changes rarely against the names matched: prepared once per query text.
  static std::wstring preparedFor;
  static QueryMatcher matcher;
  // An empty QueryText equals the initial preparedFor; only this flag shows that nothing has been
  // prepared yet.
  static bool prepared = false;
  if (!prepared || preparedFor != QueryText) {
    PrepareQuery(QueryText, true, matcher);
    preparedFor = QueryText;
    prepared = true;
  }
  return QueryMatches(matcher, name, length);
}

}  // namespace

bool MatchesQuery(const std::wstring& name) { return MatchesQueryText(name.data(), name.size()); }

namespace {

// The keywords prepared once for the many texts they are matched against.
QueryMatcher& KeywordsMatcher(const std::vector<std::wstring>& keywords) {
  // Each thread has its own matcher. The returned reference describes these keywords only until
  // the thread asks for different ones.
  thread_local std::vector<std::wstring> preparedFor;
  thread_local QueryMatcher matcher;
  thread_local bool prepared = false;
  if (!prepared || preparedFor != keywords) {
    PrepareKeywords(keywords, matcher);
    preparedFor = keywords;
    prepared = true;
  }
  return matcher;
}

}  // namespace

bool MatchesAllKeywords(const std::wstring& text, const std::vector<std::wstring>& keywords) {
  return QueryMatches(KeywordsMatcher(keywords), text.data(), text.size());
}

bool MatchesAllKeywords(const char16_t* text, size_t length, const std::vector<std::wstring>& keywords) {
  return QueryMatches(KeywordsMatcher(keywords), text, length);
}

// Since all words must match, a needle required by one word is required of the whole text. The
// longest is chosen, the first on a tie: "ab" and "report" give "report". When there is none, out
// is left untouched.
bool KeywordsLeadNeedle(const std::vector<std::wstring>& keywords, WordNeedle& out) {
  QueryMatcher& m = KeywordsMatcher(keywords);
  const WordNeedle* best = nullptr;
  for (const QueryWord& w : m.words) {
    const WordNeedle* n = nullptr;
    // A needle meant for folded text is passed over, as the raw text need not contain it.
    if (w.viaNeedle && !w.foldTextFirst) {
      n = &w.needle;
    } else if (w.pattern && !w.viaNeedle) {
      n = GetCompiledPattern(w.keyword).RequiredNeedle();
    }
    if (n && !n->units.empty() && (!best || n->units.size() > best->units.size())) best = n;
  }
  if (best) out = *best;
  return best != nullptr;
}

int32_t ApplyListFilter() {
  DisplayRows.clear();
  if (QueryText.empty()) {
    DisplayRows = BrowseListing;
  } else {
    for (const std::wstring& path : BrowseListing) {
      size_t slash = path.rfind(L'\\');
      // Only the part after the last backslash is matched: for "C:\a\b.txt" the slash is at 4 and
      // the name starts at 5. A path without one is matched whole.
      size_t start = slash == std::wstring::npos ? 0 : slash + 1;
      if (MatchesQueryText(path.data() + start, path.size() - start)) DisplayRows.push_back(path);
    }
  }
  RowsTotal = static_cast<int32_t>(DisplayRows.size());
  return RowsTotal;
}

// The ranges are half-open, in UTF-16 units of text, ascending and without overlap.
void FindHitRanges(const std::string& keyword, const std::wstring& text, std::vector<HitRange>& out, size_t maxCount) {
  out.clear();
  if (maxCount == 0) return;
  const CompiledPattern& p = GetCompiledPattern(keyword);
  std::string bytes = LowerUtf8(text);
  if (p.isLiteral) {
    if (p.literal.empty()) return;
    // UTF-16 length of each UTF-8 prefix, counted as the code points pass.
    std::vector<uint32_t> cps;
    std::vector<size_t> offsets;
    DecodeUtf8(bytes, cps, &offsets);
    // The cursor only moves forward, so offsets must not decrease from call to call. In "é😀x" the
    // x is at byte 6, and the units before it are 1 + 2 = 3.
    auto utf16At = [&](size_t byteOffset, size_t& cursor, int32_t& units) {
      while (cursor < cps.size() && offsets[cursor] < byteOffset) {
        units += cps[cursor] > 0xFFFF ? 2 : 1;
        ++cursor;
      }
      return units;
    };
    size_t cursor = 0;
    int32_t units = 0;
    size_t pos = 0;
    while (out.size() < maxCount && pos <= bytes.size()) {
      size_t s = bytes.find(p.literal, pos);
      if (s == std::string::npos) break;
      size_t e = s + p.literal.size();
      int32_t b = utf16At(s, cursor, units);
      size_t cursor2 = cursor;
      int32_t units2 = units;
      int32_t en = utf16At(e, cursor2, units2);
      out.push_back({b, en});
      // Searching resumes at the hit's end: "aa" in "aaaa" gives 0-2 and 2-4.
      pos = e > s ? e : s + 1;
    }
    return;
  }
  if (p.error || p.start < 0) return;
  std::vector<uint32_t> cps;
  DecodeUtf8(bytes, cps, nullptr);
  // u[i] is the number of UTF-16 units before code point i; the extra entry serves hits that end
  // with the text. For "a😀b" it holds 0, 1, 3, 4.
  std::vector<int32_t> u(cps.size() + 1, 0);
  for (size_t i = 0; i < cps.size(); ++i) u[i + 1] = u[i] + (cps[i] > 0xFFFF ? 2 : 1);
  // One budget for all the searches over the text.
  PatternWorkScope work(cps.size());
  size_t c = 0;
  while (out.size() < maxCount && c <= cps.size()) {
    size_t s = 0, e = 0;
    if (!p.Search(cps, s, e, c)) break;
    out.push_back({u[s], u[e]});
    // An empty hit at 2 continues the search at 3; without that step the same hit would be found
    // until maxCount is reached.
    size_t next = s < e ? e : s + 1;
    c = next > c ? next : c + 1;
  }
}
