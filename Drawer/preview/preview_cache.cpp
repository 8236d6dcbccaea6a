/*
 * Keeps finished previews in a list ordered by use, so the back holds the one to drop first. A
 * lookup moves its match to the front, and a store replaces an older entry for the same path, then
 * evicts from the back. The cache owns its images and releases them through the disposeImage hook.
 */
#include "Drawer/preview/preview_cache.h"

#include "Drawer/preview/preview_rules.h"

PreviewCacheRecord PreviewCache;

namespace {

void Dispose(PreviewCacheEntry& entry) {
  if (entry.image && PreviewCache.disposeImage) PreviewCache.disposeImage(entry.image);
  entry.image = nullptr;
}

void Erase(std::list<PreviewCacheEntry>::iterator it) {
  Dispose(*it);
  PreviewCache.entries.erase(it);
}

}  // namespace

PreviewCacheEntry* FindPreviewCache(const std::wstring& path, uint64_t lastWriteTime, uint64_t fileSize, int32_t kind,
                                    int32_t boxWidth, int32_t boxHeight, const std::wstring& query) {
  auto& list = PreviewCache.entries;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->path == path && it->lastWriteTime == lastWriteTime && it->fileSize == fileSize && it->kind == kind &&
        it->boxWidth == boxWidth && it->boxHeight == boxHeight && it->query == query) {
      // Splicing relinks the node without copying it, so pointers to entries stay valid until
      // those entries are erased.
      if (it != list.begin()) list.splice(list.begin(), list, it);
      return &list.front();
    }
  }
  return nullptr;
}

void StorePreviewCache(PreviewCacheEntry&& entry) {
  auto& list = PreviewCache.entries;
  bool archive = entry.kind == kPreviewArchive;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->path == entry.path && (archive || it->query == entry.query)) {
      Erase(it);
      break;
    }
  }
  list.push_front(std::move(entry));
  // Moving copies the raw pointer, so the caller's is cleared to leave the cache as sole owner.
  entry.image = nullptr;
  while (list.size() > kPreviewCacheLimit) Erase(std::prev(list.end()));
  uint64_t bytes = 0;
  for (const PreviewCacheEntry& e : list) bytes += e.imageBytes;
  // With 60 MB stored and 50 MB added, the total of 110 MB exceeds 96 and the older entry goes.
  while (list.size() > 1 && bytes > kPreviewCacheByteLimit) {
    bytes -= list.back().imageBytes;
    Erase(std::prev(list.end()));
  }
}

void ClearPreviewCache() {
  while (!PreviewCache.entries.empty()) Erase(PreviewCache.entries.begin());
}
