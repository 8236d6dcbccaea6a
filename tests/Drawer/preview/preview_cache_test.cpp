// The preview cache: lookups, refreshes, eviction and archive entries.
#include <gtest/gtest.h>

#include <string>

#include "Drawer/preview/preview_cache.h"
#include "Drawer/preview/preview_rules.h"

namespace {

// Checks the preview cache through its free functions and its shared PreviewCache state. Entry and
// Find build matching keys from the same defaults, so a test varies just the part it names. The
// fixture empties that global state around each test and installs CountDispose, which turns
// released pictures into a number the tests compare. Hits also reorder the entries, so the lookups
// between stores are part of the eviction scenarios.
int Disposed = 0;
void CountDispose(void*) { ++Disposed; }

PreviewCacheEntry Entry(const std::wstring& path, uint64_t time, const std::wstring& query = L"",
                        int32_t kind = kPreviewImage) {
  PreviewCacheEntry e;
  e.path = path;
  e.lastWriteTime = time;
  // Find passes the same 10, so size never causes a miss here.
  e.fileSize = 10;
  e.kind = kind;
  // Archive entries are stored and looked up with a 0 by 0 box, as Find does; other kinds use 260
  // by 700.
  e.boxWidth = kind == kPreviewArchive ? 0 : 260;
  e.boxHeight = kind == kPreviewArchive ? 0 : 700;
  e.query = query;
  // The address only has to be non-null: CountDispose ignores its argument and frees nothing.
  e.image = &Disposed;  // any non-null picture
  return e;
}

PreviewCacheEntry* Find(const std::wstring& path, uint64_t time, const std::wstring& query = L"",
                        int32_t kind = kPreviewImage) {
  int box = kind == kPreviewArchive ? 0 : 260, boxH = kind == kPreviewArchive ? 0 : 700;
  return FindPreviewCache(path, time, 10, kind, box, boxH, query);
}

class Cache : public ::testing::Test {
 protected:
  // The order matters: the callback is installed before the clear, and the counter is zeroed after
  // it, so pictures left from earlier are not counted in the test.
  void SetUp() override {
    PreviewCache.disposeImage = CountDispose;
    ClearPreviewCache();
    Disposed = 0;
  }
  void TearDown() override { ClearPreviewCache(); }
};

TEST_F(Cache, ATouchedFileMissesAndItsNewEntryReplacesTheOld) {
  StorePreviewCache(Entry(L"C:\\a.png", 1));
  ASSERT_NE(Find(L"C:\\a.png", 1), nullptr);
  EXPECT_EQ(Find(L"C:\\a.png", 2), nullptr);
  EXPECT_EQ(Find(L"C:\\A.PNG", 1), nullptr);  // paths compare exactly
  EXPECT_EQ(FindPreviewCache(L"C:\\a.png", 1, 10, kPreviewImage, 260, 600, L""), nullptr);  // another box
  StorePreviewCache(Entry(L"C:\\a.png", 2));
  EXPECT_EQ(PreviewCache.entries.size(), 1u);
  EXPECT_EQ(Disposed, 1);
  EXPECT_NE(Find(L"C:\\a.png", 2), nullptr);
}

// Two queries on one document give two entries. The second archive store differs in both time and
// query yet replaces the first, so the total is 2 + 1 = 3.
TEST_F(Cache, QueriesKeepEntriesOfTheirOwnButAnArchiveHasOne) {
  StorePreviewCache(Entry(L"C:\\r.docx", 1, L"", kPreviewDocument));
  StorePreviewCache(Entry(L"C:\\r.docx", 1, L"bridge", kPreviewDocument));
  EXPECT_EQ(PreviewCache.entries.size(), 2u);
  EXPECT_NE(Find(L"C:\\r.docx", 1, L"", kPreviewDocument), nullptr);
  EXPECT_NE(Find(L"C:\\r.docx", 1, L"bridge", kPreviewDocument), nullptr);
  StorePreviewCache(Entry(L"C:\\z.zip", 1, L"old query", kPreviewArchive));
  StorePreviewCache(Entry(L"C:\\z.zip", 2, L"", kPreviewArchive));
  EXPECT_EQ(PreviewCache.entries.size(), 3u);
  EXPECT_NE(Find(L"C:\\z.zip", 2, L"", kPreviewArchive), nullptr);
}

TEST_F(Cache, TheTwentyFifthEvictsTheLeastRecentlyUsed) {
  for (int i = 0; i < 24; ++i) StorePreviewCache(Entry(L"C:\\" + std::to_wstring(i) + L".png", 1));
  ASSERT_NE(Find(L"C:\\0.png", 1), nullptr);  // the oldest becomes the most recent
  StorePreviewCache(Entry(L"C:\\new.png", 1));
  EXPECT_EQ(PreviewCache.entries.size(), kPreviewCacheLimit);
  EXPECT_EQ(Disposed, 1);
  // This hit also moves 0.png ahead of new.png, which the check of the front entry below relies
  // on.
  EXPECT_NE(Find(L"C:\\0.png", 1), nullptr);
  EXPECT_EQ(Find(L"C:\\1.png", 1), nullptr);
  EXPECT_EQ(PreviewCache.entries.front().path, L"C:\\0.png");
}

// Pictures past the byte limit evict the least recently used, whatever their count; the newest
// entry stays even alone over the limit.
TEST_F(Cache, PicturesAreBoundedByBytesAsWellAsCount) {
  const uint64_t card = 17ull << 20;  // a document card at 192 dpi
  // Eight cards add up to 136 MiB, more than the limit, so 0.psd has to go while 7.psd, stored
  // last, stays.
  for (int i = 0; i < 8; ++i) {
    PreviewCacheEntry e = Entry(L"C:\\" + std::to_wstring(i) + L".psd", 1);
    e.imageBytes = card;
    StorePreviewCache(std::move(e));
  }
  EXPECT_EQ(PreviewCache.entries.size(), kPreviewCacheByteLimit / card);
  uint64_t held = 0;
  for (const PreviewCacheEntry& e : PreviewCache.entries) held += e.imageBytes;
  EXPECT_LE(held, kPreviewCacheByteLimit);
  EXPECT_NE(Find(L"C:\\7.psd", 1), nullptr);
  EXPECT_EQ(Find(L"C:\\0.psd", 1), nullptr);
  PreviewCacheEntry failed = Entry(L"C:\\failed.png", 1);  // entries without pictures cost nothing here
  failed.image = nullptr;
  StorePreviewCache(std::move(failed));
  EXPECT_EQ(PreviewCache.entries.size(), kPreviewCacheByteLimit / card + 1);
  // Everything older is evicted, even the entry without a picture, and the oversized newcomer
  // remains alone.
  PreviewCacheEntry huge = Entry(L"C:\\huge.png", 1);
  huge.imageBytes = kPreviewCacheByteLimit + 1;
  StorePreviewCache(std::move(huge));
  ASSERT_EQ(PreviewCache.entries.size(), 1u);
  EXPECT_EQ(PreviewCache.entries.front().path, L"C:\\huge.png");
}

TEST_F(Cache, AFailedPreviewIsServedUntilTheFileChanges) {
  PreviewCacheEntry failed = Entry(L"C:\\broken.png", 5);
  failed.image = nullptr;
  failed.caption = L"无法解码此图片";
  StorePreviewCache(std::move(failed));
  PreviewCacheEntry* hit = Find(L"C:\\broken.png", 5);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->image, nullptr);
  EXPECT_EQ(hit->caption, L"无法解码此图片");
  // Clearing must not call the dispose callback for an entry whose image is null, so the count
  // stays 0.
  ClearPreviewCache();
  EXPECT_EQ(Disposed, 0);
}

}  // namespace
