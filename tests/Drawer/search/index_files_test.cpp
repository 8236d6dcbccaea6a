/*
 * Checks the text forms of the file and archive indexes, the plan for refreshing a loaded index,
 * and full-disk search over the index held in memory. Entries travel as parallel vectors in
 * IndexEntries, so the helpers here push a path, a folder flag and, where planning needs it, a
 * time in step. Planning compares stored times with a fake disk reached through a callback and a
 * context pointer, so no real folder is read. A search runs in a fixed order: BuildLiveIndex, then
 * BeginFullDiskSearch to prepare a collector, then CollectWalked or CollectIndexed to add results
 * to it.
 */
#include "Drawer/search/index_files.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "Drawer/search/live_index.h"
#include "Drawer/search/query_match.h"
#include "common/utf.h"

namespace {

// Returns the entries even when the parser refuses the text, so a test can also see that a refused
// file leaves nothing behind, not even the good lines before a cut.
IndexEntries Parse(const std::string& text, bool* ok = nullptr) {
  IndexEntries e;
  bool r = ParseFileIndex(text.data(), text.size(), e);
  if (ok) *ok = r;
  return e;
}

// A folder line is D, sixteen hex digits of time, a tab at offset 17 and the path:
// D00000000000000ff, a tab and C:\a give that path with time 255. In other lines the path starts
// right after the first letter and the time is 0. Lines without a usable path are passed over; a
// wrong header or a missing last line feed fails the whole file.
TEST(FileIndexFile, ParserTable) {
  struct Case {
    const char* name;
    // A std::string carries its length, which the NUL case needs: its 41 bytes are passed with
    // their count, since a plain literal would end at the first NUL, right after C:\.
    std::string text;
    bool valid;
    std::vector<std::wstring> paths;
    std::vector<uint8_t> dirs;
    std::vector<uint64_t> times;
  } cases[] = {
      {"header alone", "FI3\n", true, {}, {}, {}},
      {"wrong header", "FI2\nFC:\\a\n", false, {}, {}, {}},
      {"short", "FI3", false, {}, {}, {}},
      {"folder and file", "FI3\nD00000000000000ff\tC:\\a\nFC:\\a\\b.txt\n", true, {L"C:\\a", L"C:\\a\\b.txt"}, {1, 0},
       {255, 0}},
      {"upper-case hex", "FI3\nD00000000000000FF\tC:\\a\n", true, {L"C:\\a"}, {1}, {255}},
      {"bad hex gives 0", "FI3\nD00000000000000fg\tC:\\a\n", true, {L"C:\\a"}, {1}, {0}},
      {"no tab at 17: path after the D", "FI3\nD0123456789abcdefXC:\\a\n", true, {L"0123456789abcdefXC:\\a"}, {1}, {0}},
      {"empty line and empty path skipped", "FI3\n\nF\nD\nFC:\\x\n", true, {L"C:\\x"}, {0}, {0}},
      {"other kind is a file", "FI3\nXC:\\y\n", true, {L"C:\\y"}, {0}, {0}},
      {"UTF-8 path", "FI3\nFC:\\\xc3\xa9t\xc3\xa9\n", true, {L"C:\\\u00e9t\u00e9"}, {0}, {0}},
      {"paths holding NUL skipped", std::string("FI3\nD0000000000000001\tC:\\\0x\nFC:\\a\0\nFC:\\b\n", 41), true,
       {L"C:\\b"}, {0}, {0}},
      // The writer always ends with a line feed: a cut file is no index.
      {"last line without line feed", "FI3\nFC:\\a\nFC:\\b", false, {}, {}, {}},
      {"cut inside a folder line", "FI3\nFC:\\a\nD0000", false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    IndexEntries e = Parse(c.text, &ok);
    EXPECT_EQ(ok, c.valid) << c.name;
    EXPECT_EQ(e.paths, c.paths) << c.name;
    EXPECT_EQ(e.isDir, c.dirs) << c.name;
    EXPECT_EQ(e.dirTimes, c.times) << c.name;
  }
}

TEST(FileIndexFile, RoundTripAndEntryLimit) {
  IndexEntries e;
  e.paths = {L"C:\\Users", L"C:\\Users\\r\u00e9sum\u00e9.docx", L"D:\\x"};
  e.isDir = {1, 0, 1};
  e.dirTimes = {0x01dd8cff8fc3830bull, 0, 0};
  std::string text = FileIndexText(e);
  // The 32 characters are the header (4), D with its digits and tab (18), C:\Users with its line
  // feed (9) and the F that opens the next line.
  EXPECT_EQ(text.substr(0, 32), "FI3\nD01dd8cff8fc3830b\tC:\\Users\nF");
  IndexEntries back = Parse(text);
  EXPECT_EQ(back.paths, e.paths);
  EXPECT_EQ(back.isDir, e.isDir);
  EXPECT_EQ(back.dirTimes, e.dirTimes);

  // Root lines come first and are no entries once taken out.
  RootTimes roots = {{L"C:\\", 7}};
  text = FileIndexText(e, roots);
  EXPECT_EQ(text.substr(0, 26), "FI3\nD0000000000000007\tC:\\\n");
  back = Parse(text);
  // The parser does not tell a root line from a folder line, so the root counts as a fourth entry
  // until TakeRootLines moves it out.
  EXPECT_EQ(back.Count(), 4u);
  RootTimes taken;
  TakeRootLines(back, {L"C:\\", L"E:\\"}, taken);
  EXPECT_EQ(taken, roots);
  EXPECT_EQ(back.paths, e.paths);
  EXPECT_EQ(back.dirTimes, e.dirTimes);

  std::string big = "FI3\n";
  // Five lines past the limit: the parser has to stop adding entries at kIndexEntriesMax instead
  // of growing with the file.
  for (size_t i = 0; i < kIndexEntriesMax + 5; ++i) big += "FC:\\f" + std::to_string(i) + "\n";
  EXPECT_EQ(Parse(big).Count(), kIndexEntriesMax);
}

TEST(ArchiveIndexFile, ParserAndRoundTrip) {
  ArchiveIndex index;
  // The fields are last write time, size and listing. The line feed in the listing would split the
  // record, so the writer puts the byte 0x1f in its place and the parser turns it back.
  index[L"C:\\b.zip"] = {2, 30, "a.txt\nsub/\u00e9.txt"};
  index[L"C:\\a.7z"] = {0xffffffffffffffffull, 1, "x"};
  std::string text = ArchiveIndexText(index);
  EXPECT_EQ(text.substr(0, 5), "FIA1\n");
  EXPECT_NE(text.find("a.txt\x1fsub/"), std::string::npos);
  EXPECT_LT(text.find("C:\\a.7z"), text.find("C:\\b.zip"));  // key order
  ArchiveIndex back;
  ASSERT_TRUE(ParseArchiveIndex(text.data(), text.size(), back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[L"C:\\b.zip"].listing, "a.txt\nsub/\u00e9.txt");
  EXPECT_EQ(back[L"C:\\b.zip"].size, 30u);
  EXPECT_EQ(back[L"C:\\a.7z"].lastWrite, 0xffffffffffffffffull);

  // A record is thirty-two digits, a tab, the path, a tab and the listing. One that breaks this
  // form is skipped and the file still counts as valid, while a short header or a missing last
  // line feed makes the parse fail. Two records for C:\a leave one.
  struct Case {
    const char* name;
    std::string text;
    bool valid;
    size_t records;
  } cases[] = {
      {"header alone", "FIA1\n", true, 0},
      {"four bytes", "FIA1", false, 0},
      {"no tab at 32", "FIA1\n" + std::string(32, '0') + "XC:\\a\tl\n", true, 0},
      {"no second tab", "FIA1\n" + std::string(32, '0') + "\tC:\\a\n", true, 0},
      {"empty path", "FIA1\n" + std::string(32, '0') + "\t\tl\n", true, 0},
      {"repeated path replaces", "FIA1\n" + std::string(32, '0') + "\tC:\\a\tl\n" + std::string(32, '1') + "\tC:\\a\tm\n",
       true, 1},
      {"cut record", "FIA1\n" + std::string(32, '0') + "\tC:\\a\tl", false, 0},
  };
  for (const Case& c : cases) {
    ArchiveIndex out;
    EXPECT_EQ(ParseArchiveIndex(c.text.data(), c.text.size(), out), c.valid) << c.name;
    EXPECT_EQ(out.size(), c.records) << c.name;
  }
}

// Folders whose state differs from the stored times: missing ones are gone, others changed.
struct FakeDisk {
  std::map<std::wstring, uint64_t> folders;
};
// Answers the planner's folder query from the map. The context must point to a FakeDisk, as the
// cast is unchecked. A folder missing from the map gets a default FolderStat, which the planner
// has to read as gone.
FolderStat FakeStat(const std::wstring& path, void* context) {
  auto* disk = static_cast<FakeDisk*>(context);
  auto it = disk->folders.find(path);
  FolderStat s;
  if (it != disk->folders.end()) s = {true, it->second};
  return s;
}

// Eight entries in tree order: a folder comes before what lies below it, and its subtree follows
// it without a gap. WalkRoots relies on the count, as the entries it appends get indexes 8 and 9.
IndexEntries Loaded() {
  IndexEntries e;
  auto add = [&](const wchar_t* p, bool dir, uint64_t t) {
    e.paths.push_back(p);
    e.isDir.push_back(dir);
    e.dirTimes.push_back(t);
  };
  add(L"C:\\a", true, 1);
  add(L"C:\\a\\b", true, 2);
  add(L"C:\\a\\b\\f.txt", false, 0);
  add(L"C:\\a\\g.txt", false, 0);
  add(L"C:\\c", true, 3);
  add(L"C:\\c\\d", true, 4);
  add(L"C:\\c\\d\\h.txt", false, 0);
  add(L"C:\\e", true, 5);
  return e;
}

// Without walk roots the plan rests on folder times alone. One plan object serves all four calls,
// so a call must clear what the last one left: rewalk is true after the third and has to be false
// after the fourth.
TEST(WarmBuild, Planning) {
  IndexEntries loaded = Loaded();
  FakeDisk same{{{L"C:\\a", 1}, {L"C:\\a\\b", 2}, {L"C:\\c", 3}, {L"C:\\c\\d", 4}, {L"C:\\e", 5}}};
  WarmPlan plan;
  PlanWarmBuild(loaded, {}, {}, FakeStat, &same, plan);
  EXPECT_FALSE(plan.rewalk);
  EXPECT_TRUE(plan.roots.empty());

  // A changed folder below a changed one is walked once, through the upper one.
  FakeDisk nested = same;
  // C:\a goes from 1 to 10 and C:\a\b from 2 to 20. C:\a itself stays in kept, while the three
  // entries below it are dropped, since the walk from C:\a lists what is there now.
  nested.folders[L"C:\\a"] = 10;
  nested.folders[L"C:\\a\\b"] = 20;
  PlanWarmBuild(loaded, {}, {}, FakeStat, &nested, plan);
  EXPECT_TRUE(plan.rewalk);
  EXPECT_EQ(plan.roots, std::vector<std::wstring>{L"C:\\a"});
  EXPECT_EQ(plan.kept.paths, (std::vector<std::wstring>{L"C:\\a", L"C:\\c", L"C:\\c\\d", L"C:\\c\\d\\h.txt", L"C:\\e"}));

  // Deleted with its parent changed: gone with everything below; deleted alone: its entries stay.
  FakeDisk deleted = same;
  deleted.folders.erase(L"C:\\c\\d");
  deleted.folders[L"C:\\c"] = 30;
  // C:\e is gone as well and has no folder above it in the list. It adds no root to walk, but as a
  // rewalk happens anyway it is left out of kept.
  deleted.folders.erase(L"C:\\e");
  PlanWarmBuild(loaded, {}, {}, FakeStat, &deleted, plan);
  EXPECT_EQ(plan.roots, std::vector<std::wstring>{L"C:\\c"});
  EXPECT_EQ(plan.kept.paths, (std::vector<std::wstring>{L"C:\\a", L"C:\\a\\b", L"C:\\a\\b\\f.txt", L"C:\\a\\g.txt", L"C:\\c"}));
  FakeDisk onlyGone = same;
  // C:\c keeps its time 3, so the missing folder below it does not call for a rewalk by itself.
  onlyGone.folders.erase(L"C:\\c\\d");
  PlanWarmBuild(loaded, {}, {}, FakeStat, &onlyGone, plan);
  EXPECT_FALSE(plan.rewalk);

  // Depth counts the names below the drive, and the drive gives 0 with or without its backslash.
  EXPECT_EQ(RootDepth(L"C:\\a\\b"), 2);
  EXPECT_EQ(RootDepth(L"C:\\"), 0);
  EXPECT_EQ(RootDepth(L"C:"), 0);
}

// With walk roots, a root's own time counts too. A changed root time brings back only the files
// directly in the root, because the folders below it are judged by their own times.
TEST(WarmBuild, WalkRoots) {
  // Root C:\ holds C:\a, C:\c, C:\e and the file C:\top.txt; root D:\w holds D:\w\x.
  IndexEntries loaded = Loaded();
  loaded.paths.push_back(L"C:\\top.txt");
  loaded.isDir.push_back(0);
  loaded.dirTimes.push_back(0);
  loaded.paths.push_back(L"D:\\w\\x");
  loaded.isDir.push_back(1);
  loaded.dirTimes.push_back(8);
  const FakeDisk same{{{L"C:\\", 100}, {L"C:\\a", 1}, {L"C:\\a\\b", 2}, {L"C:\\c", 3}, {L"C:\\c\\d", 4}, {L"C:\\e", 5},
                       {L"D:\\w", 200}, {L"D:\\w\\x", 8}}};
  const RootTimes stored = {{L"C:\\", 100}, {L"D:\\w", 200}};
  const std::vector<std::wstring> walkRoots = {L"C:\\", L"D:\\w"};
  using V = std::vector<std::wstring>;
  struct Case {
    const char* name;
    FakeDisk disk;
    RootTimes times;
    // Fresh roots are walked from nothing, relisted ones have their direct files read again, and
    // changed is compared with plan.roots. An empty kept means that no rewalk is expected.
    V fresh, relisted, changed, kept;
  };
  FakeDisk newInC = same;
  newInC.folders[L"C:\\"] = 101;
  FakeDisk cAllGone{{{L"C:\\", 100}, {L"D:\\w", 200}, {L"D:\\w\\x", 8}}};
  FakeDisk newInCAndA = newInC;
  // Time 9 against the stored 1: C:\a is walked again, so the three entries below it go, and
  // top.txt goes because the root is relisted. Six of the ten entries remain.
  newInCAndA.folders[L"C:\\a"] = 9;
  const V all = {L"C:\\a", L"C:\\a\\b", L"C:\\a\\b\\f.txt", L"C:\\a\\g.txt", L"C:\\c", L"C:\\c\\d",
                 L"C:\\c\\d\\h.txt", L"C:\\e", L"C:\\top.txt", L"D:\\w\\x"};
  V allButTop = all;
  // Index 8 is C:\top.txt, the one file lying directly in C:\.
  allButTop.erase(allButTop.begin() + 8);
  const Case cases[] = {
      {"nothing changed", same, stored, {}, {}, {}, {}},
      {"root's time changed: its files listed again", newInC, stored, {}, {L"C:\\"}, {}, allButTop},
      {"root and a folder in it changed", newInCAndA, stored, {}, {L"C:\\"}, {L"C:\\a"},
       {L"C:\\a", L"C:\\c", L"C:\\c\\d", L"C:\\c\\d\\h.txt", L"C:\\e", L"D:\\w\\x"}},
      {"no line of the root's own", same, {{L"C:\\", 100}}, {L"D:\\w"}, {}, {}, V(all.begin(), all.end() - 1)},
      {"every folder listed below the root gone", cAllGone, stored, {L"C:\\"}, {}, {}, {L"D:\\w\\x"}},
  };
  for (const Case& c : cases) {
    WarmPlan plan;
    // The callback context is a void pointer to non-const data, which the const case cannot
    // supply, so a copy is passed.
    FakeDisk disk = c.disk;
    PlanWarmBuild(loaded, c.times, walkRoots, FakeStat, &disk, plan);
    EXPECT_EQ(plan.freshRoots, c.fresh) << c.name;
    EXPECT_EQ(plan.relistRoots, c.relisted) << c.name;
    EXPECT_EQ(plan.roots, c.changed) << c.name;
    EXPECT_EQ(plan.rewalk, !c.kept.empty()) << c.name;
    if (plan.rewalk) {
      EXPECT_EQ(plan.kept.paths, c.kept) << c.name;
    }
  }
  // Entries below no walk root are dropped.
  IndexEntries stray = loaded;
  // The times on disk all agree with the stored ones, so this entry alone has to bring about the
  // rewalk.
  stray.paths.push_back(L"E:\\old.txt");
  stray.isDir.push_back(0);
  stray.dirTimes.push_back(0);
  WarmPlan plan;
  FakeDisk disk = same;
  PlanWarmBuild(stray, stored, walkRoots, FakeStat, &disk, plan);
  EXPECT_TRUE(plan.rewalk);
  EXPECT_EQ(plan.kept.paths, all);

  EXPECT_TRUE(IsDirectlyInRoot(L"C:\\", L"C:\\x"));
  EXPECT_FALSE(IsDirectlyInRoot(L"C:\\", L"C:\\x\\y"));
  EXPECT_TRUE(IsDirectlyInRoot(L"D:\\w", L"D:\\w\\x"));
  EXPECT_FALSE(IsBelowRoot(L"D:\\w", L"D:\\wx"));
  EXPECT_FALSE(IsBelowRoot(L"D:\\w", L"D:\\w"));
}

TEST(FullDiskSearch, IndexWalkAndArchives) {
  IndexEntries e;
  // Runs parallel to e.paths; an empty string marks an entry without an archive listing. Folder
  // times stay unset, as the search tests build the live index without them.
  std::vector<std::string> listings;
  auto add = [&](const wchar_t* p, bool dir, const std::string& listing) {
    e.paths.push_back(p);
    e.isDir.push_back(dir);
    listings.push_back(listing);
  };
  add(L"C:\\Docs", true, "");
  add(L"C:\\Docs\\Report 2024.PDF", false, "");
  add(L"C:\\Docs\\photos.zip", false, ArchiveListingText(std::set<std::wstring>{L"\u00c9T\u00c9/Report.txt", L"b.txt"}));
  add(L"C:\\Docs\\\u0416\u0401.txt", false, "");
  LiveIndex index;
  BuildLiveIndex(e, listings, index);
  ASSERT_EQ(index.Count(), 4u);
  EXPECT_EQ(index.Path(1), L"C:\\Docs\\Report 2024.PDF");

  struct Case {
    const wchar_t* query;
    std::vector<std::wstring> found;
    // Names the results found through their listing. REPORT pdf finds the PDF by its name but not
    // photos.zip, whose listing holds report and no pdf.
    std::vector<std::wstring> archiveHits;
  } cases[] = {
      {L"  ", {}, {}},
      {L"REPORT pdf", {L"C:\\Docs\\Report 2024.PDF"}, {}},
      // Non-ASCII capitals fold the same way in names, listings and query words.
      {L"\u00e9t\u00e9", {L"C:\\Docs\\photos.zip"}, {L"C:\\Docs\\photos.zip"}},
      {L"report", {L"C:\\Docs\\Report 2024.PDF", L"C:\\Docs\\photos.zip"}, {L"C:\\Docs\\photos.zip"}},
      {L"\u0436\u0451", {L"C:\\Docs\\\u0416\u0401.txt"}, {}},
      {L"re:^rep.*\\.pdf$", {L"C:\\Docs\\Report 2024.PDF"}, {}},
      {L"re:/report\\.txt", {L"C:\\Docs\\photos.zip"}, {L"C:\\Docs\\photos.zip"}},
  };
  for (const Case& c : cases) {
    FullDiskCollector col;
    std::vector<std::wstring> found, hits;
    // CollectIndexed works on the words that BeginFullDiskSearch puts into the collector, so it is
    // skipped when that call returns false, and both lists then stay empty.
    if (BeginFullDiskSearch(c.query, col)) CollectIndexed(index, col);
    for (const FullDiskResult& r : col.results) found.push_back(r.path);
    hits.assign(col.archiveHits.begin(), col.archiveHits.end());
    EXPECT_EQ(found, c.found) << c.query;
    EXPECT_EQ(hits, c.archiveHits) << c.query;
  }

  // The walk comes first; the index's path that differs only in case is the same result.
  FullDiskCollector col;
  ASSERT_TRUE(BeginFullDiskSearch(L"report", col));
  CollectWalked({L"C:\\docs\\report 2024.pdf", L"C:\\Docs\\other"}, {0, 0}, col);
  CollectIndexed(index, col);
  // Three matches come in: the walked report, its twin in the index and photos.zip through its
  // listing. The twins count once and keep the walked spelling.
  ASSERT_EQ(col.results.size(), 2u);
  EXPECT_EQ(col.results[0].path, L"C:\\docs\\report 2024.pdf");
  EXPECT_EQ(col.results[0].name, L"report 2024.pdf");
  EXPECT_EQ(col.results[1].path, L"C:\\Docs\\photos.zip");
}

// The index scan looks for one needle in all names at once; what it finds must be what
// MatchesAllKeywords finds name by name, with the archives whose listing holds every word.
TEST(FullDiskSearch, IndexScanAgreesWithEachNameAlone) {
  std::mt19937 rng(23);
  // Both cases of e with acute are present, and U+212A is the Kelvin sign, whose lower case is the
  // plain letter k, so the names test folding beyond ASCII.
  const wchar_t alphabet[] = {L'a', L'b', L'r', L'e', L'p', L'.', L'\u00e9', L'\u00c9', L'K', L'\u212a'};
  const wchar_t* queries[] = {L"ab",        L"ba a",       L"bab",       L"re:^ab",   L"re:b.*a$",     L"re:a+",
                              L"re:(ab|ba)", L"\u00e9\u00e9", L"K",         L"re:e\\.p", L"ab re:^[^b]", L"aaaa",
                              L"re:abc",    L"re:k",       L"b re:\\w{2}"};
  for (int round = 0; round < 300; ++round) {
    IndexEntries e;
    std::vector<std::string> listings;
    for (size_t i = rng() % 40; i > 0; --i) {
      std::wstring name;
      // Names have 0 to 6 letters, so empty names and repeated paths can turn up; the seen set
      // below deals with the repeats.
      for (size_t k = rng() % 7; k > 0; --k) name += alphabet[rng() % 10];
      e.paths.push_back(L"C:\\d\\" + name);
      e.isDir.push_back(rng() % 2);
      std::set<std::wstring> inner;
      if (rng() % 5 == 0) inner = {name + L"b", L"ab\u00c9"};
      listings.push_back(ArchiveListingText(inner));
    }
    LiveIndex index;
    BuildLiveIndex(e, listings, index);
    for (const wchar_t* q : queries) {
      for (size_t limit : {static_cast<size_t>(3), kFullDiskResultsMax}) {
        FullDiskCollector col;
        // Set before BeginFullDiskSearch, so that call must leave the limit as it is.
        col.limit = limit;
        ASSERT_TRUE(BeginFullDiskSearch(q, col));
        CollectIndexed(index, col);
        std::vector<std::wstring> want;
        std::set<std::wstring> wantHits, seen;
        // The reference stops as soon as want is full, so with a limit of 3 an archive after the
        // third result must not appear among the hits.
        for (size_t j = 0; j < index.Count() && want.size() < limit; ++j) {
          std::wstring name = NamePart(index.Path(j));
          FoldIndexText(name);
          bool listed = !listings[j].empty();
          for (const std::wstring& t : col.tokens) {
            std::string k = WideToUtf8(t);
            // Only a pattern word is lower-cased here, and only in its ASCII letters; other words
            // are used as the collector holds them.
            if (IsPatternWord(t)) AsciiLowerInPlace(k);
            listed = listed && MatchKeyword(k, listings[j]);
          }
          // The words must all be in the name or all be in the listing: one word in each does not
          // make a result.
          if (!listed && !MatchesAllKeywords(name, col.tokens)) continue;
          // The hit is noted before the check for a repeated path, so a second entry with the same
          // path adds no result but can still mark it as an archive hit.
          if (listed) wantHits.insert(index.Path(j));
          if (seen.insert(index.Path(j)).second) want.push_back(index.Path(j));
        }
        std::vector<std::wstring> found;
        for (const FullDiskResult& r : col.results) found.push_back(r.path);
        ASSERT_EQ(found, want) << WideToUtf8(q) << " round " << round;
        ASSERT_EQ(col.archiveHits, wantHits) << WideToUtf8(q) << " round " << round;
      }
    }
  }
}

TEST(FullDiskSearch, ResultCap) {
  IndexEntries e;
  for (int i = 0; i < 5000; ++i) {
    e.paths.push_back(L"C:\\f\\note" + std::to_wstring(i) + L".txt");
    e.isDir.push_back(0);
  }
  LiveIndex index;
  BuildLiveIndex(e, {}, index);
  FullDiskCollector col;
  ASSERT_TRUE(BeginFullDiskSearch(L"note", col));
  CollectIndexed(index, col);
  EXPECT_EQ(col.results.size(), kFullDiskResultsMax);
  // All 5000 names match and results keep the index order from note0 on, so note2047 is the 2048th
  // and last one under the default limit.
  EXPECT_EQ(col.results.back().path, L"C:\\f\\note2047.txt");
}

TEST(LiveIndexMemory, CompactWithinBound) {
  IndexEntries e;
  size_t utf16 = 0;
  for (int i = 0; i < 20000; ++i) {
    e.paths.push_back(L"C:\\Users\\me\\Documents\\project" + std::to_wstring(i % 97) + L"\\draft_" + std::to_wstring(i) +
                      L".docx");
    e.isDir.push_back(0);
    // Counts path and name as two separate UTF-16 strings. The first path has 43 characters and
    // its name 12, which makes 86 + 24 = 110 bytes; the index may use half as much again, 165.
    utf16 += e.paths.back().size() * 2 + NamePart(e.paths.back()).size() * 2;
  }
  LiveIndex index;
  BuildLiveIndex(e, {}, index);
  EXPECT_LE(index.Bytes(), utf16 * 3 / 2);
}

}  // namespace
