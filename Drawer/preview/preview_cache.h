// The last 24 finished peeks (previews and archive listings), most recently used first, their
// pictures together within 96 MB. UI thread only.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Drawer/search/query_match.h"

struct PreviewCacheEntry {
  std::wstring path;  // key, compared exactly
  uint64_t lastWriteTime = 0;
  uint64_t fileSize = 0;
  int32_t kind = 0;
  int32_t boxWidth = 0, boxHeight = 0;  // 0 × 0 for archives
  void* image = nullptr;                // the cache's own picture (a GDI+ image), disposed with the entry
  uint64_t imageBytes = 0;              // what its pixels take
  uint64_t imageSerial = 0;             // the serial the peek's copies of that picture carry
  uint32_t width = 0, height = 0;
  std::wstring caption;
  std::wstring text;
  std::wstring query;  // key, compared exactly
  std::vector<HitRange> hits;
  bool textMode = false;
  bool trim = false;
  std::vector<std::wstring> archiveEntries;
  std::vector<uint8_t> archiveEntryListed;
  int32_t archiveEntryCount = 0;
};

const size_t kPreviewCacheLimit = 24;
const uint64_t kPreviewCacheByteLimit = 96ull << 20;

struct PreviewCacheRecord {
  std::list<PreviewCacheEntry> entries;
  // Disposes an entry's image; null leaves images alone (tests without pictures).
  void (*disposeImage)(void* image) = nullptr;
};
extern PreviewCacheRecord PreviewCache;

// The matching entry moved to the front, or null.
PreviewCacheEntry* FindPreviewCache(const std::wstring& path, uint64_t lastWriteTime, uint64_t fileSize, int32_t kind,
                                    int32_t boxWidth, int32_t boxHeight, const std::wstring& query);
// Stores a new front entry: the first entry with the same path and query goes first (any query
// for an archive), and entries beyond 24, or beyond the byte limit with their pictures (the new
// entry always stays), are evicted from the back.
void StorePreviewCache(PreviewCacheEntry&& entry);
// Removes every entry (shutdown and tests).
void ClearPreviewCache();
