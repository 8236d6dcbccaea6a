/*
 * Checks sorting by precomputed keys against a simple character-by-character model. The ranks are
 * built from the model's own character comparison, each name becomes a key of integers, and two
 * keys either settle the order or report the pair undecided, in which case the full comparison
 * answers. The model therefore serves as source of the ranks, as fallback and as expected result.
 * The later tests sort whole listings, whose names lie end to end in one buffer, and count how
 * often the fallback runs.
 */
#include "Drawer/core/natural_order.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <random>
#include <string>
#include <vector>

namespace {

// A model of the logical comparison: characters one by one ignoring case, digit runs by value
// (digits before anything else), a name that ends first comes first.
int ModelChars(wchar_t a, wchar_t b) {
  wint_t x = std::towlower(static_cast<wint_t>(a)), y = std::towlower(static_cast<wint_t>(b));
  return x < y ? -1 : (x > y ? 1 : 0);
}
// Only ASCII digits form numbers; the full-width digits in the table are compared as ordinary
// characters.
bool Digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// Returns -1, 0 or 1. For file10 and file9 the letters match, then 10 against 9 gives 1. Different
// names can compare equal: file01 and file1 both hold the value 1.
int ModelCompare(const wchar_t* a, const wchar_t* b) {
  while (*a) {
    if (!*b) return 1;
    if (Digit(*a) || Digit(*b)) {
      if (!Digit(*b)) return -1;
      if (!Digit(*a)) return 1;
      // The longest runs used here have twelve digits, well within 64 bits; a run beyond about
      // nineteen could overflow and compare wrongly.
      unsigned long long x = 0, y = 0;
      for (; Digit(*a); ++a) x = x * 10 + static_cast<unsigned>(*a - L'0');
      for (; Digit(*b); ++b) y = y * 10 + static_cast<unsigned>(*b - L'0');
      if (x != y) return x < y ? -1 : 1;
      // Both pointers already stand past their runs, so the step at the bottom of the loop must
      // not be taken.
      continue;
    }
    int c = ModelChars(*a, *b);
    if (c != 0) return c;
    ++a;
    ++b;
  }
  return *b ? -1 : 0;
}
// Counts across tests, so it has to be zeroed before a run that is measured.
int calls = 0;
int CountedModel(const wchar_t* a, const wchar_t* b) {
  ++calls;
  return ModelCompare(a, b);
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The key's answer, the model where it leaves the pair undecided.
int KeyCompare(const NaturalRanks& ranks, const std::wstring& a, const std::wstring& b, bool* decided) {
  std::vector<uint32_t> ka, kb;
  AppendNaturalKey(ranks, a.data(), a.size(), ka);
  AppendNaturalKey(ranks, b.data(), b.size(), kb);
  int c = CompareNaturalKeys(ka.data(), ka.size(), kb.data(), kb.size());
  *decided = c != kNaturalUndecided;
  // A decided answer is returned as it is, so comparing it with Sign also requires the keys to
  // give exactly -1, 0 or 1. The model reads up to the terminator, hence c_str.
  return *decided ? c : Sign(ModelCompare(a.c_str(), b.c_str()));
}

// Names chosen around the limits of a key: leading zeros, runs of nine, ten and eleven digits,
// 4294967296, which is one more than 32 bits hold, names differing only in case, and the empty
// name.
std::vector<std::wstring> Table() {
  return {L"file1.txt", L"file2.txt", L"file10.txt", L"File3.txt", L"FILE20.TXT", L"file01.txt", L"file001.txt",
          L"file0.txt", L"file00.txt", L"a", L"A", L"ab", L"aB", L"a1", L"a01b", L"a1c", L"a-b", L"a'b", L"a b",
          L"a.b", L"a_b", L"a~b", L"_1", L"1", L"10", L"9", L"123456789", L"1234567890", L"99999999999",
          L"4294967296", L"2147483648x", L"x2147483647", L"\u00e9t\u00e9", L"ete", L"\u00c9t\u00e9", L"\u4e2d\u6587",
          L"\u4e2d\u65871", L"\u4e2d\u65872", L"\u4e2d\u658710", L"\u62a5\u544a", L"\uff11", L"a\uff12", L"", L"."};
}

}  // namespace

TEST(NaturalOrder, KeyAgreesWithCharacterModelOverTable) {
  NaturalRanks ranks = MakeNaturalRanks(ModelChars);
  std::vector<std::wstring> names = Table();
  for (const std::wstring& a : names) {
    for (const std::wstring& b : names) {
      bool decided = false;
      // Each pair is tried in both orders, and each name with itself. An undecided pair passes
      // through the fallback, so only a wrong decision fails here; which pairs must be decided is
      // tested next.
      EXPECT_EQ(KeyCompare(ranks, a, b, &decided), Sign(ModelCompare(a.c_str(), b.c_str())))
          << "'" << std::string(a.begin(), a.end()) << "' vs '" << std::string(b.begin(), b.end()) << "'";
    }
  }
}

TEST(NaturalOrder, KeyDecidesPlainNamesAndLeavesTheRest) {
  NaturalRanks ranks = MakeNaturalRanks(ModelChars);
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool decided;
  };
  const Case cases[] = {
      {L"file2.txt", L"file10.txt", true},   // digit runs by value
      {L"File3", L"file20", true},           // case ignored
      {L"a1", L"ab", true},                  // numbers before letters
      {L"a", L"a.txt", true},                // the shorter first
      {L"a.b", L"a_b", true},                // ranked punctuation
      {L"file01", L"file1", false},          // leading zeros
      {L"file1", L"File1", false},           // equal keys
      {L"x1234567890", L"x9", false},        // a run beyond nine digits
      {L"a-b", L"ab", false},                // hyphen and apostrophe weigh nothing in some collations
      {L"_1", L"11", false},                 // a number against punctuation
      {L"\u00e9a", L"eb", false},            // accents
      {L"\u4e2d1", L"\u4e2d2", true},        // equal characters before a decided number
      {L"\u4e2d", L"\u6587", false},         // different characters outside ASCII
  };
  for (const Case& c : cases) {
    bool decided = false;
    // The order is ignored here; only the flag matters.
    KeyCompare(ranks, c.a, c.b, &decided);
    EXPECT_EQ(decided, c.decided) << std::string(c.a, c.a + wcslen(c.a));
  }
}

TEST(NaturalOrder, RandomNamesSortAsTheModel) {
  NaturalRanks ranks = MakeNaturalRanks(ModelChars);
  const wchar_t alphabet[] = L"aAbB0123456789.-_ \u00e9\u4e2d";
  // The fixed seed gives the same names on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::wstring> names;
  for (int i = 0; i < 3000; ++i) {
    std::wstring s;
    size_t n = 1 + rng() % 12;
    // The subtracted one leaves out the literal's terminator, which would otherwise end up inside
    // a name.
    for (size_t k = 0; k < n; ++k) s += alphabet[rng() % (sizeof(alphabet) / sizeof(wchar_t) - 1)];
    names.push_back(s);
  }
  // Compares each name with its neighbour only, 2999 pairs in all, rather than sorting the list.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    bool decided = false;
    ASSERT_EQ(KeyCompare(ranks, names[i], names[i + 1], &decided),
              Sign(ModelCompare(names[i].c_str(), names[i + 1].c_str())));
  }
}

TEST(NaturalOrder, ListingOrderFoldersFirstAndKeepsTheFirstEntries) {
  NaturalRanks ranks = MakeNaturalRanks(ModelChars);
  std::vector<std::wstring> names = {L"file10", L"dir2", L"file9", L"File1", L"dir10", L"file01", L"file1"};
  std::vector<bool> folders = {false, true, false, false, true, false, false};
  std::vector<wchar_t> buffer;
  std::vector<NaturalEntry> entries;
  for (size_t i = 0; i < names.size(); ++i) {
    NaturalEntry e;
    // Taken before the name is appended, so it marks the name's start: file10 is at 0 and dir2 at
    // 7, after six characters and a terminator. Offsets stay valid when the buffer grows, where
    // pointers would not.
    e.offset = static_cast<uint32_t>(buffer.size());
    e.length = static_cast<uint32_t>(names[i].size());
    e.folder = folders[i];
    buffer.insert(buffer.end(), names[i].begin(), names[i].end());
    // The length leaves this terminator out, but the full comparison reads until it.
    buffer.push_back(0);
    entries.push_back(e);
  }
  auto sorted = [&](size_t keep) {
    std::vector<std::wstring> out;
    for (uint32_t i : NaturalListingOrder(ranks, buffer.data(), entries, keep, CountedModel)) out.push_back(names[i]);
    return out;
  };
  // Names the comparison finds equal follow in code-unit order.
  EXPECT_EQ(sorted(100), (std::vector<std::wstring>{L"dir2", L"dir10", L"File1", L"file01", L"file1", L"file9",
                                                    L"file10"}));
  // The limit falls among three names the model finds equal, File1, file01 and file1, so their
  // code-unit order must also decide which of them is kept.
  EXPECT_EQ(sorted(4), (std::vector<std::wstring>{L"dir2", L"dir10", L"File1", L"file01"}));
  EXPECT_TRUE(sorted(0).empty());
}

TEST(NaturalOrder, PlainNamesNeedNoFullComparison) {
  NaturalRanks ranks = MakeNaturalRanks(ModelChars);
  std::vector<wchar_t> buffer;
  std::vector<NaturalEntry> entries;
  for (int i = 0; i < 2000; ++i) {
    // 7919 shares no factor with 2000, so the numbers are a shuffle of 0 to 1999 without repeats;
    // i = 1 gives file1919.txt. A repeated name would give equal keys and call the full
    // comparison.
    std::wstring name = (i % 50 == 0 ? L"dir" : L"file") + std::to_wstring((i * 7919) % 2000) + L".txt";
    entries.push_back({static_cast<uint32_t>(buffer.size()), static_cast<uint32_t>(name.size()), i % 50 == 0});
    buffer.insert(buffer.end(), name.begin(), name.end());
    buffer.push_back(0);
  }
  calls = 0;
  std::vector<uint32_t> order = NaturalListingOrder(ranks, buffer.data(), entries, entries.size(), CountedModel);
  EXPECT_EQ(calls, 0);
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    const NaturalEntry& a = entries[order[i]];
    const NaturalEntry& b = entries[order[i + 1]];
    // Folders come first, and within a group the order must be strict, as no two names are equal.
    ASSERT_TRUE(a.folder > b.folder ||
                (a.folder == b.folder && ModelCompare(buffer.data() + a.offset, buffer.data() + b.offset) < 0));
  }
}
