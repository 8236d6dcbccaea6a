/*
 * Keeps the results of a keyword search up to date while document texts are still being added.
 * RunContentSearchOver goes through the stored texts first and the candidate names second, and
 * both feed one match list that is sorted by name and cut to the rows asked for. ContentResults
 * remembers the query, the generation and how far the store was read, so a repeated call tests
 * just the new texts.
 */
#include "Drawer/search/content_results.h"

#include <algorithm>

#include "Drawer/core/text_helpers.h"
#include "Drawer/search/index_files.h"
#include "Drawer/search/query_match.h"
#include "common/utf.h"

ContentStoreRecord ContentStore;
std::vector<std::wstring> ContentCandidates;
ContentResultState ContentResults;
uint64_t ContentGeneration = 1;

namespace {

int PlainCompare(const std::wstring& a, const std::wstring& b) { return WideCompareNoCase(a, b); }

bool AllMatch(const std::vector<std::string>& words, const std::string& text) {
  for (const std::string& w : words) {
    if (!MatchKeyword(w, text)) return false;
  }
  return true;
}

}  // namespace

int (*ContentNameCompare)(const std::wstring& a, const std::wstring& b) = PlainCompare;

std::string ContentStoreText(const std::wstring& path, const std::string& body) {
  std::string text = FoldedUtf8(NamePart(path));
  text.push_back('\n');
  text += body;
  return text;
}

uint64_t RunContentSearchOver(const std::wstring& query, std::vector<std::wstring>& rows, size_t shown) {
  ContentResultState& r = ContentResults;
  const size_t n = std::min(ContentStore.paths.size(), ContentStore.texts.size());
  // With 40 texts scanned and 55 now stored, a call for the same query tests texts 40 to 54; a
  // changed query, generation or candidate count, or a shorter store, starts over.
  bool keep = query == r.query && r.storeGeneration == ContentGeneration && n >= r.scanned &&
              r.candidatesMatched == static_cast<int64_t>(ContentCandidates.size());
  if (!keep) {
    r.query = query;
    r.matches.clear();
    r.matched.clear();
    r.bodyHits.clear();
    r.scanned = 0;
    r.candidatesMatched = -1;
    r.storeGeneration = ContentGeneration;
  }
  rows.clear();
  std::vector<std::string> words;
  SplitKeywords(query, words);
  if (words.empty()) return 0;
  for (size_t i = static_cast<size_t>(r.scanned); i < n; ++i) {
    const std::string& text = ContentStore.texts[i];
    if (!AllMatch(words, text) || !r.matched.insert(ContentStore.paths[i]).second) continue;
    r.matches.push_back({ContentStore.paths[i], NamePart(ContentStore.paths[i])});
    // The words may match across name and body together, but a body hit needs at least one word in
    // the part after the line feed.
    size_t lf = text.find('\n');
    if (lf == std::string::npos) continue;
    std::string body = text.substr(lf + 1);
    for (const std::string& w : words) {
      if (MatchKeyword(w, body)) {
        r.bodyHits.insert(ContentStore.paths[i]);
        break;
      }
    }
  }
  r.scanned = n;
  // -1 means the names are still untested for this query. Documents already matched by their text
  // are kept out by the matched set.
  if (r.candidatesMatched == -1) {
    for (const std::wstring& path : ContentCandidates) {
      std::string name = FoldedUtf8(NamePart(path));
      if (!AllMatch(words, name) || !r.matched.insert(path).second) continue;
      r.matches.push_back({path, NamePart(path)});
    }
    r.candidatesMatched = static_cast<int64_t>(ContentCandidates.size());
  }
  std::sort(r.matches.begin(), r.matches.end(),
            [](const ContentMatch& a, const ContentMatch& b) { return ContentNameCompare(a.name, b.name) < 0; });
  for (size_t i = 0; i < r.matches.size() && i < shown; ++i) rows.push_back(r.matches[i].path);
  return r.matches.size();
}
