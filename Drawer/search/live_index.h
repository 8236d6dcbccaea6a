// The index as the searches read it: paths and folded names each in one buffer with offsets, folder
// flags, and the listings of the archives that have one (positions ascending).
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Drawer/core/text_helpers.h"
#include "Drawer/search/index_files.h"
#include "Drawer/search/name_list.h"

struct LiveIndex {
  NameList paths;
  NameList lowerNames;
  std::vector<uint8_t> isDir;
  std::vector<uint32_t> archivePositions;
  std::vector<std::string> archiveListings;  // one per position, never empty

  size_t Count() const { return isDir.size(); }
  std::wstring Path(size_t i) const;
  void Clear();
  void Swap(LiveIndex& other);
  // Heap bytes held (capacities).
  size_t Bytes() const;
};

// listings: one per entry (empty for none) or empty altogether.
void BuildLiveIndex(const IndexEntries& entries, const std::vector<std::string>& listings, LiveIndex& out);

// The words of a full-disk query: split at blanks and tabs; "re:" words longer than 3 are kept as
// typed, the others folded as the index folds names.
void FullDiskTokens(const std::wstring& query, std::vector<std::wstring>& out);

struct FullDiskResult {
  std::wstring path;
  std::wstring name;
  bool isFolder = false;
};

const size_t kFullDiskResultsMax = 2048;

// Paths ordered ignoring the case of A-Z.
using SeenPaths = std::set<std::wstring, bool (*)(const std::wstring&, const std::wstring&)>;

struct FullDiskCollector {
  std::vector<std::wstring> tokens;
  std::vector<FullDiskResult> results;
  std::set<std::wstring> archiveHits;
  SeenPaths seen{WideLessNoCase};
  size_t limit = kFullDiskResultsMax;
};

// Starts a collection for the query; false when it has no words.
bool BeginFullDiskSearch(const std::wstring& query, FullDiskCollector& c);
// Walked entries, in order, while the limit is not reached.
void CollectWalked(const std::vector<std::wstring>& paths, const std::vector<uint8_t>& isDirs, FullDiskCollector& c);
// The index's entries whose name matches or whose listing holds every word.
void CollectIndexed(const LiveIndex& index, FullDiskCollector& c);
