// The one case folding, wherever names and words are compared: the filter, the full-disk index and
// its archive listings, the content store and the text snippet.
#include <gtest/gtest.h>

#include <random>

#include "Drawer/core/drawer_state.h"
#include "Drawer/preview/text_snippet.h"
#include "Drawer/search/content_results.h"
#include "Drawer/search/live_index.h"
#include "Drawer/search/query_match.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"

namespace {

struct Case {
  const wchar_t* word;
  const wchar_t* name;  // holds the word in another case
};
// Latin Extended-B and Extended Additional, digraphs, number forms, Armenian, Cherokee, Deseret
// (above the BMP), signs that fold into ASCII, and Latin-1.
const Case kCases[] = {
    {L"\u0219coal\u0103", L"\u0218COAL\u0102.txt"},
    {L"\u1ea1nh", L"\u1ea0NH.txt"},
    {L"\u01c6emal", L"\u01c4EMAL.txt"},
    {L"\u217b", L"\u216b roman.txt"},
    {L"\u0561\u0580\u0561\u0574", L"\u0531\u0550\u0531\u0544.txt"},
    {L"\u13a0\u13a1", L"\uab70\uab71 notes.txt"},
    {L"\xd801\xdc28\xd801\xdc29", L"\xd801\xdc00\xd801\xdc01.txt"},
    {L"kelvin", L"\u212aELVIN.txt"},
    {L"\u00fcber", L"\u00dcBER.txt"},
};

TEST(CaseFolding, EveryPlaceFindsTheWordInAnyCase) {
  for (const Case& c : kCases) {
    const std::string label = WideToUtf8(c.word);
    const std::wstring path = std::wstring(L"C:\\d\\") + c.name;
    // Filter mode.
    QueryText = c.word;
    EXPECT_TRUE(MatchesQuery(c.name)) << label;
    QueryText = std::wstring(c.name).substr(0, 2);
    EXPECT_TRUE(MatchesQuery(c.word)) << label << " (name's case as the query)";
    QueryText.clear();
    // Full-disk: the index's names and an archive's listing, with the word as typed and upper-cased.
    IndexEntries e;
    e.paths = {path, L"C:\\d\\box.zip"};
    e.isDir = {0, 0};
    e.dirTimes = {0, 0};
    std::vector<std::wstring> inner = {std::wstring(L"in/") + c.name};
    LiveIndex index;
    BuildLiveIndex(e, {std::string(), ArchiveListingText(inner)}, index);
    for (const std::wstring& query : {std::wstring(c.word), std::wstring(c.name).substr(0, 2)}) {
      FullDiskCollector collector;
      ASSERT_TRUE(BeginFullDiskSearch(query, collector));
      CollectIndexed(index, collector);
      ASSERT_EQ(collector.results.size(), 2u) << label;
      EXPECT_EQ(collector.results[0].path, path) << label;
      EXPECT_EQ(collector.archiveHits, std::set<std::wstring>{L"C:\\d\\box.zip"}) << label;
    }
    // Content: the name line, the body and the name of a file not extracted yet.
    ContentStore = ContentStoreRecord();
    ContentStore.paths = {path, L"C:\\d\\body.txt"};
    ContentStore.texts = {ContentStoreText(path, "x"),
                          ContentStoreText(L"C:\\d\\body.txt", FoldUtf8(WideToUtf8(std::wstring(L"a ") + c.name)))};
    ContentCandidates = {path, L"C:\\d\\body.txt", std::wstring(L"C:\\e\\") + c.name};
    ContentResults = ContentResultState();
    ++ContentGeneration;
    std::vector<std::wstring> rows;
    EXPECT_EQ(RunContentSearchOver(c.word, rows, 300), 3u) << label;
    EXPECT_EQ(ContentResults.bodyHits, std::set<std::wstring>{L"C:\\d\\body.txt"}) << label;
    // The preview's snippet marks it.
    std::wstring snippet;
    std::vector<HitRange> hits;
    ASSERT_TRUE(BuildQuerySnippet(std::wstring(L"see ") + c.name, c.word, snippet, hits)) << label;
    ASSERT_EQ(hits.size(), 1u) << label;
    EXPECT_EQ(hits[0].begin, 4) << label;
  }
  ContentStore = ContentStoreRecord();
  ContentCandidates.clear();
  ContentResults = ContentResultState();
  ++ContentGeneration;
}

TEST(CaseFolding, Utf8FormAgreesWithUtf16Form) {
  // Folding may change a letter's UTF-8 length (U+023A is two bytes, its folding three).
  EXPECT_EQ(FoldUtf8("\xc8\xba"), "\xe2\xb1\xa5");
  // Bytes that are no whole sequence stay as they are.
  const std::string broken = std::string("A\xc3") + "\xff\xed\xa0\x80\xc0\x80" + "\xf0\x90\x90";
  EXPECT_EQ(FoldUtf8(broken), std::string("a\xc3") + "\xff\xed\xa0\x80\xc0\x80" + "\xf0\x90\x90");
  std::mt19937 rng(5);
  const uint32_t points[] = {'A', 'z', 0xC9, 0x178, 0x1C4, 0x1C5, 0x23A, 0x3A3, 0x3C2, 0x531, 0x1E9E, 0x2126, 0x216B,
                             0x24B6, 0xAB70, 0xFF21, 0x10400, 0x1E900, 0x1F600, 0x4E2D};
  for (int i = 0; i < 2000; ++i) {
    std::wstring w;
    for (size_t k = rng() % 10; k > 0; --k) {
      uint32_t p = points[rng() % (sizeof points / sizeof points[0])];
      if (p >= 0x10000) {
        w += static_cast<wchar_t>(0xD800 + ((p - 0x10000) >> 10));
        w += static_cast<wchar_t>(0xDC00 + ((p - 0x10000) & 0x3FF));
      } else {
        w += static_cast<wchar_t>(p);
      }
    }
    std::wstring f = w;
    FoldCaseInPlace(f.data(), f.size());
    EXPECT_EQ(FoldUtf8(WideToUtf8(w)), WideToUtf8(f));
  }
}

}  // namespace
