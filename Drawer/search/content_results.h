// The content store the workers fill and the incremental content search over it.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Each text: the file name and a line feed, then the document text, both case-folded, in UTF-8.
struct ContentStoreRecord {
  std::vector<std::wstring> paths;
  std::vector<std::string> texts;
};
extern ContentStoreRecord ContentStore;
extern std::vector<std::wstring> ContentCandidates;

struct ContentMatch {
  std::wstring path;
  std::wstring name;
};

// What the current results were computed for and how far they reach.
struct ContentResultState {
  std::vector<ContentMatch> matches;
  std::set<std::wstring> matched;
  std::set<std::wstring> bodyHits;
  std::wstring query;
  // The store and candidate lists the results cover; a new job gives new lists even of equal size.
  uint64_t storeGeneration = 0;
  uint64_t scanned = 0;
  int64_t candidatesMatched = -1;
};
extern ContentResultState ContentResults;
// Bumped whenever the store or the candidates are replaced or emptied (not when a batch is appended).
extern uint64_t ContentGeneration;

// The store text of a document.
std::string ContentStoreText(const std::wstring& path, const std::string& body);

// Order of the name parts (logical on Windows); the sort's comparison.
extern int (*ContentNameCompare)(const std::wstring& a, const std::wstring& b);

// Updates ContentResults for the query; fills rows with the first `shown` paths; returns all results.
uint64_t RunContentSearchOver(const std::wstring& query, std::vector<std::wstring>& rows, size_t shown);
