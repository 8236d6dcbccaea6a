/*
 * Folds case and finds words in text, either exactly, by a fold table, or by ASCII case over
 * bytes. A word is first prepared as a WordNeedle or a per-thread probe holding its folded form,
 * so a search folds just the text as it reads it. With SSE2 a vector scan tests two places of the
 * word at many positions, a full comparison confirms each candidate, and a scalar loop takes the
 * tail. When comparisons cost too much against the distance covered, the scan hands over to a
 * linear search built on borders. A miss is reported as the text length.
 */
#include "Drawer/search/text_find.h"

#include "Drawer/search/case_fold_data.h"
#include "common/utf.h"
#include "common/work_count.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A two-level lookup: the high byte picks a block of deltas and the low byte the entry in it. The
// sum is cut to 16 bits, so a delta can also lower the value by wrapping around.
wchar_t FoldWideCase(wchar_t w) {
  const uint16_t u = static_cast<uint16_t>(static_cast<uint32_t>(w) & 0xFFFF);
  return static_cast<wchar_t>(static_cast<uint16_t>(u + kCaseFoldDelta[kCaseFoldBlock[u >> 8]][u & 255]));
}

uint32_t FoldCodePoint(uint32_t c) {
  if (c < 0x10000) return static_cast<uint16_t>(FoldWideCase(static_cast<wchar_t>(c)));
  // Lower-bound search over pairs that must ascend by their first value; a code point without an
  // entry folds to itself.
  size_t lo = 0, hi = kCaseFoldAstralCount;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kCaseFoldAstral[mid][0] < c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < kCaseFoldAstralCount && kCaseFoldAstral[lo][0] == c ? kCaseFoldAstral[lo][1] : c;
}

namespace {

inline bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

template <typename Unit>
void FoldUnits(Unit* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t u = static_cast<uint32_t>(text[i]) & 0xFFFF;
    if (IsHigh(u) && i + 1 < n && IsLow(static_cast<uint32_t>(text[i + 1]) & 0xFFFF)) {
      // Joins the pair into a code point: D801 DC00 gives 0x10000 + 0x400 + 0 = 0x10400. Were that
      // to fold to 0x10428, the low ten bits 0x28 would make the new low unit DC28.
      const uint32_t c = 0x10000 + ((u - 0xD800) << 10) + ((static_cast<uint32_t>(text[i + 1]) & 0xFFFF) - 0xDC00);
      const uint32_t f = FoldCodePoint(c);
      // Folding keeps the plane, so the pair keeps its high unit.
      text[i + 1] = static_cast<Unit>(0xDC00 + ((f - 0x10000) & 0x3FF));
      ++i;
    } else {
      text[i] = static_cast<Unit>(FoldWideCase(static_cast<wchar_t>(u)));
    }
  }
}

}  // namespace

void FoldCaseInPlace(wchar_t* text, size_t length) { FoldUnits(text, length); }
void FoldCaseInPlace(char16_t* text, size_t length) { FoldUnits(text, length); }

// Writing the bound as i + 1 < length keeps an empty text from wrapping around; a lone surrogate
// does not count as a pair.
bool HasSurrogatePair(const wchar_t* text, size_t length) {
  for (size_t i = 0; i + 1 < length; ++i) {
    if (IsHigh(static_cast<uint32_t>(text[i]) & 0xFFFF) && IsLow(static_cast<uint32_t>(text[i + 1]) & 0xFFFF)) return true;
  }
  return false;
}

std::string FoldUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    char32_t c = 0;
    size_t len = b < 0x80 ? 0 : DecodeUtf8At(text.data() + i, n - i, &c);
    // ASCII bytes and bytes that do not decode both arrive with len 0 and advance by one; only A-Z
    // change, so malformed input passes through unchanged.
    if (len == 0) {
      out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : static_cast<char>(b));
      ++i;
      continue;
    }
    const uint32_t f = FoldCodePoint(c);
    if (f == c) {
      out.append(text, i, len);
    } else {
      AppendUtf8(out, f);
    }
    i += len;
  }
  return out;
}

namespace {

// A fold table and the units it changes, as (folded unit, unit) pairs in ascending order.
struct FoldTable {
  uint16_t map[65536];
  std::vector<std::pair<uint16_t, uint16_t>> moved;
};

// Must run once for each kind, which the static references in CaseFold and AsciiFold ensure:
// another run would append the same pairs to `moved` again.
const FoldTable& BuildTable(bool asciiOnly) {
  static FoldTable tables[2];
  FoldTable& t = tables[asciiOnly ? 1 : 0];
  for (uint32_t c = 0; c < 65536; ++c) {
    uint16_t f = asciiOnly ? static_cast<uint16_t>((c >= 'A' && c <= 'Z') ? c + 32 : c)
                           : static_cast<uint16_t>(FoldWideCase(static_cast<wchar_t>(c)));
    t.map[c] = f;
    if (f != c) t.moved.push_back({f, static_cast<uint16_t>(c)});
  }
  std::sort(t.moved.begin(), t.moved.end());
  return t;
}

const FoldTable& CaseFold() {
  static const FoldTable& t = BuildTable(false);
  return t;
}

const FoldTable& AsciiFold() {
  static const FoldTable& t = BuildTable(true);
  return t;
}

// Up to four text units that fold to `target`; 0 when there are more.
uint8_t UnitsFoldingTo(const uint16_t* fold, uint16_t target, uint16_t* out) {
  if (!fold) {
    out[0] = target;
    return 1;
  }
  // The pointer serves as the table's identity, so a non-null `fold` has to come from
  // CaseFoldTable or AsciiFoldTable.
  const FoldTable& t = fold == CaseFold().map ? CaseFold() : AsciiFold();
  uint8_t n = 0;
  // The target counts itself only when it folds to itself. With the ASCII table, target 'a' yields
  // 'a' and then 'A' from `moved`, so 2.
  if (t.map[target] == target) out[n++] = target;
  auto it = std::lower_bound(t.moved.begin(), t.moved.end(), std::make_pair(target, static_cast<uint16_t>(0)));
  for (; it != t.moved.end() && it->first == target; ++it) {
    if (n == 4) return 0;
    out[n++] = it->second;
  }
  return n;
}

template <typename Unit>
inline uint16_t FoldUnit(const uint16_t* fold, Unit u) {
  uint16_t v = static_cast<uint16_t>(static_cast<uint32_t>(u) & 0xFFFF);
  return fold ? fold[v] : v;
}

// The units compared are added to `compared`.
template <typename Unit>
inline bool SameAt(const WordNeedle& nd, const Unit* text, size_t at, size_t& compared) {
  // The caller guarantees that at + m stays within the text. Needle units are already folded, so
  // only the text side is folded here.
  const size_t m = nd.units.size();
  for (size_t k = 0; k < m; ++k) {
    if (FoldUnit(nd.fold, text[at + k]) != nd.units[k]) {
      compared += k + 1;
      return false;
    }
  }
  compared += m;
  return true;
}

// Full comparisons may cost this much against the places passed before the scan turns linear.
inline bool OverCompared(size_t compared, size_t passed) { return compared > 2 * passed + 256; }

// Borders of each prefix of the word (Knuth, Morris and Pratt).
template <typename Char>
void ComputeBorders(const Char* w, size_t m, std::vector<uint32_t>& borders) {
  // borders[i] is the length of the longest proper prefix that also ends at i: "abab" gives 0, 0,
  // 1, 2. A failed match can resume from there without rereading text.
  borders.assign(m, 0);
  uint32_t k = 0;
  for (size_t i = 1; i < m; ++i) {
    while (k > 0 && w[i] != w[k]) k = borders[k - 1];
    if (w[i] == w[k]) ++k;
    borders[i] = k;
  }
}

// The first place at or after `from` where the word occurs, each text unit passed through `unit`;
// n when none. At most 2 (n - from) comparisons.
template <typename Char, typename UnitAt>
size_t FindByBorders(const Char* w, size_t m, const std::vector<uint32_t>& borders, size_t n, size_t from,
                     UnitAt unit) {
  // k is how much of the word matches up to the current unit, and i never moves back. For "aab" in
  // "aaab", the third 'a' drops k from 2 to 1 and raises it to 2 again; 'b' completes the match at
  // 3 + 1 - 3 = 1. The word must not be empty, as w[0] is read.
  size_t k = 0, steps = 0, i = from;
  size_t found = n;
  for (; i < n; ++i) {
    const Char u = unit(i);
    while (k > 0 && w[k] != u) {
      k = borders[k - 1];
      ++steps;
    }
    if (w[k] == u && ++k == m) {
      found = i + 1 - m;
      // Counts the matching unit as work before leaving the loop.
      ++i;
      break;
    }
  }
  CountWork(i - from + steps);
  return found;
}

template <typename Unit>
size_t FindLinear(const WordNeedle& nd, const Unit* text, size_t n, size_t from) {
  return FindByBorders(nd.units.data(), nd.units.size(), nd.borders, n, from,
                       [&](size_t i) { return static_cast<char16_t>(FoldUnit(nd.fold, text[i])); });
}

// The first place at or after `from` where the needle occurs; n when there is none.
template <typename Unit>
size_t FindScalar(const WordNeedle& nd, const Unit* text, size_t n, size_t from, size_t compared = 0) {
  const size_t m = nd.units.size();
  const uint16_t first = nd.units[0];
  size_t i = from;
  for (; i + m <= n; ++i) {
    if (FoldUnit(nd.fold, text[i]) != first) continue;
    if (SameAt(nd, text, i, compared)) break;
    if (OverCompared(compared, i - from)) {
      CountWork(i - from + compared);
      // Restarting at i + 1 loses no match, because the places up to i have been rejected.
      return FindLinear(nd, text, n, i + 1);
    }
  }
  CountWork(i - from + compared);
  return i + m <= n ? i : n;
}

#if defined(__SSE2__)
// Eight positions at a time: the units at the needle's first and last place are tested against
// the text units folding to them, and only positions passing both are compared in full.
template <typename Unit>
size_t Find16(const WordNeedle& nd, const Unit* text, size_t n, size_t from) {
  const size_t m = nd.units.size();
  __m128i f[4], l[4];
  for (int k = 0; k < 4; ++k) {
    // Slots beyond the count repeat entry 0, so entries that were not filled are not loaded.
    f[k] = _mm_set1_epi16(static_cast<short>(nd.firstUnits[k < nd.firstCount ? k : 0]));
    l[k] = _mm_set1_epi16(static_cast<short>(nd.lastUnits[k < nd.lastCount ? k : 0]));
  }
  size_t i = from;
  size_t compared = 0;
  // The second load ends at unit i + m + 6, so this bound keeps both loads inside the text: with m
  // = 3 and n = 10, i = 0 reads up to unit 9.
  for (; i + m + 7 <= n; i += 8) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m - 1));
    __m128i ea = _mm_cmpeq_epi16(a, f[0]);
    __m128i eb = _mm_cmpeq_epi16(b, l[0]);
    for (int k = 1; k < nd.firstCount; ++k) ea = _mm_or_si128(ea, _mm_cmpeq_epi16(a, f[k]));
    for (int k = 1; k < nd.lastCount; ++k) eb = _mm_or_si128(eb, _mm_cmpeq_epi16(b, l[k]));
    // The byte mask has two bits for each 16-bit unit; keeping the even ones leaves one per
    // position, so a lowest set bit of 6 means position 3.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ea, eb))) & 0x5555u;
    while (mask) {
      const size_t at = i + __builtin_ctz(mask) / 2;
      if (SameAt(nd, text, at, compared)) {
        CountWork((at - from) / 8 + compared);
        return at;
      }
      if (OverCompared(compared, at - from)) {
        CountWork((at - from) / 8 + compared);
        return FindLinear(nd, text, n, at + 1);
      }
      mask &= mask - 1;
    }
  }
  CountWork((i - from) / 8);
  // At most seven positions remain. The comparisons made so far are handed on, so they still count
  // toward the switch to the linear scan.
  return FindScalar(nd, text, n, i, compared);
}
#endif

// A needle of at least one unit.
template <typename Unit>
size_t Find(const WordNeedle& nd, const Unit* text, size_t n, size_t from) {
  const size_t m = nd.units.size();
  // Testing `from` first keeps n - from from wrapping around.
  if (from > n || m > n - from) return n;
#if defined(__SSE2__)
  // The vector lanes hold 16-bit units, so a 4-byte wchar_t takes the scalar path. So does a
  // needle whose first or last unit has a count of 0, meaning more than four units fold to it.
  if constexpr (sizeof(Unit) == 2) {
    if (nd.firstCount && nd.lastCount) return Find16(nd, text, n, from);
  }
#endif
  return FindScalar(nd, text, n, from);
}

template <typename Unit>
bool Contains(const WordNeedle& nd, const Unit* text, size_t n) {
  if (nd.units.empty()) return true;
  return Find(nd, text, n, 0) != n;
}

}  // namespace

const uint16_t* CaseFoldTable() { return CaseFold().map; }

const uint16_t* AsciiFoldTable() { return AsciiFold().map; }

bool FoldsIntoAscii(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return false;
  uint16_t units[4];
  const uint8_t n = UnitsFoldingTo(CaseFoldTable(), FoldWideCase(static_cast<wchar_t>(u)), units);
  // More than four units share this folding; they are not listed, and the answer is true.
  if (n == 0) return true;
  for (uint8_t k = 0; k < n; ++k) {
    if (units[k] >= 0x80) return true;
  }
  return false;
}

std::vector<std::string> Utf8FoldingIntoAscii(char c) {
  std::vector<std::string> out;
  const unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x80) return out;
  const uint16_t* fold = CaseFoldTable();
  const uint16_t target = fold[u];
  // Tries each 16-bit value beyond ASCII, leaving out surrogates, which have no UTF-8 form. Code
  // points above U+FFFF are not looked at. A match at 0x17F would be written as the two bytes C5
  // BF.
  for (uint32_t v = 0x80; v <= 0xFFFF; ++v) {
    if ((v >= 0xD800 && v <= 0xDFFF) || fold[v] != target) continue;
    char bytes[3];
    size_t n = 0;
    if (v < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | (v >> 6));
    } else {
      bytes[n++] = static_cast<char>(0xE0 | (v >> 12));
      bytes[n++] = static_cast<char>(0x80 | ((v >> 6) & 0x3F));
    }
    bytes[n++] = static_cast<char>(0x80 | (v & 0x3F));
    out.emplace_back(bytes, n);
  }
  return out;
}

void PrepareNeedle(const wchar_t* word, size_t length, const uint16_t* fold, WordNeedle& out) {
  out.fold = fold;
  out.units.resize(length);
  for (size_t i = 0; i < length; ++i) out.units[i] = static_cast<char16_t>(FoldUnit(fold, word[i]));
  out.firstCount = out.lastCount = 0;
  // An empty word leaves the unit lists and borders as they were; Contains and FindNeedle answer
  // for it before those are read.
  if (length == 0) return;
  out.firstCount = UnitsFoldingTo(fold, static_cast<uint16_t>(out.units[0]), out.firstUnits);
  out.lastCount = UnitsFoldingTo(fold, static_cast<uint16_t>(out.units[length - 1]), out.lastUnits);
  ComputeBorders(out.units.data(), length, out.borders);
}

bool ContainsNeedle(const WordNeedle& needle, const wchar_t* text, size_t length) {
  return Contains(needle, text, length);
}

bool ContainsNeedle(const WordNeedle& needle, const char16_t* text, size_t length) {
  return Contains(needle, text, length);
}

size_t FindNeedle(const WordNeedle& needle, const char16_t* text, size_t length, size_t from) {
  if (needle.units.empty()) return from <= length ? from : length;
  return Find(needle, text, length, from);
}

namespace {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameBytesAt(const char* text, size_t at, const std::string& lowered, size_t& compared) {
  for (size_t k = 0; k < lowered.size(); ++k) {
    if (LowerAscii(text[at + k]) != lowered[k]) {
      compared += k + 1;
      return false;
    }
  }
  compared += lowered.size();
  return true;
}

// How common a byte is in names and paths, most common first; bytes not listed are rarer still.
struct ByteRanks {
  uint8_t rank[256] = {};
  ByteRanks() {
    static const char kCommon[] = "/e.sa_rtinol-cpuhmd0b1gf2y3v4k5w6x7j8q9z";
    for (size_t k = 0; k + 1 < sizeof(kCommon); ++k) {
      // Ranks fall from 41 for '/' to 2 for 'z'; a byte not listed keeps 0 and so counts as
      // rarest.
      rank[static_cast<unsigned char>(kCommon[k])] = static_cast<uint8_t>(sizeof(kCommon) - k);
    }
  }
};

int ByteCommonness(char c) {
  static const ByteRanks ranks;
  return ranks.rank[static_cast<unsigned char>(c)];
}

// A word lowered, and the places of its two rarest bytes (the scan's first test): kept for the
// next call, which is most often for the same word.
struct AsciiProbe {
  std::string word, lowered;
  size_t a = 0, b = 0;
  std::vector<uint32_t> borders;  // made when the linear scan is first needed
};

size_t FindAsciiLinear(AsciiProbe& probe, const char* text, size_t n, size_t from) {
  // A size mismatch means the borders are not made yet. PrepareAsciiProbe clears them on a change
  // of word, or a new word of the same length would use the old ones.
  if (probe.borders.size() != probe.lowered.size()) ComputeBorders(probe.lowered.data(), probe.lowered.size(), probe.borders);
  return FindByBorders(probe.lowered.data(), probe.lowered.size(), probe.borders, n, from,
                       [&](size_t i) { return LowerAscii(text[i]); });
}

AsciiProbe& PrepareAsciiProbe(const std::string& word) {
  // One probe per thread: the returned reference shows a different word after the next call with
  // another one on that thread.
  thread_local AsciiProbe probe;
  if (probe.word == word && !word.empty()) return probe;
  probe.word = word;
  probe.borders.clear();
  probe.lowered = word;
  std::string& w = probe.lowered;
  for (char& c : w) c = LowerAscii(c);
  const size_t m = w.size();
  size_t a = 0;
  for (size_t k = 1; k < m; ++k) {
    if (ByteCommonness(w[k]) < ByteCommonness(w[a])) a = k;
  }
  // b prefers a byte that differs from the one at a, then the rarer one. For "jazz", a is 2 (the
  // first 'z') and b is 0 ('j'): the second 'z' is rarer than 'j' but would repeat the same test.
  size_t b = a == 0 && m > 1 ? m - 1 : 0;
  for (size_t k = 0; k < m; ++k) {
    if (k == a) continue;
    const bool other = w[k] != w[a], bOther = w[b] != w[a];
    if ((other && !bOther) || (other == bOther && ByteCommonness(w[k]) < ByteCommonness(w[b]))) b = k;
  }
  probe.a = a;
  probe.b = b;
  return probe;
}

}  // namespace

size_t FindAsciiNoCase(const char* text, size_t n, size_t from, const std::string& word) {
  AsciiProbe& probe = PrepareAsciiProbe(word);
  const std::string& w = probe.lowered;
  const size_t m = w.size();
  if (m == 0) return from <= n ? from : n;
  if (m > n) return n;
  size_t i = from;
  size_t compared = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: the word's two rarest bytes, in either case, must fit.
  const size_t a = probe.a, b = probe.b;
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  const __m128i f0 = _mm_set1_epi8(w[a]), f1 = _mm_set1_epi8(upper(w[a]));
  const __m128i l0 = _mm_set1_epi8(w[b]), l1 = _mm_set1_epi8(upper(w[b]));
  // Both a and b are at most m - 1, so the loads end no later than byte i + m + 14, which this
  // bound keeps inside the text.
  for (; i + m + 15 <= n; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + a));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + b));
    __m128i ex = _mm_or_si128(_mm_cmpeq_epi8(x, f0), _mm_cmpeq_epi8(x, f1));
    __m128i ey = _mm_or_si128(_mm_cmpeq_epi8(y, l0), _mm_cmpeq_epi8(y, l1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ex, ey)));
    while (mask) {
      const size_t at = i + __builtin_ctz(mask);
      // The two probed bytes only propose a place; the whole word is compared before it is
      // returned.
      if (SameBytesAt(text, at, w, compared)) {
        CountWork((at - from) / 16 + compared);
        return at;
      }
      if (OverCompared(compared, at - from)) {
        CountWork((at - from) / 16 + compared);
        return FindAsciiLinear(probe, text, n, at + 1);
      }
      mask &= mask - 1;
    }
  }
  CountWork((i - from) / 16);
  const size_t vectorEnd = i;
#else
  const size_t vectorEnd = from;
#endif
  // With SSE2 at most 15 places are left here; without it this loop does the whole search.
  for (; i + m <= n; ++i) {
    if (SameBytesAt(text, i, w, compared)) break;
    if (OverCompared(compared, i - from)) {
      CountWork(i - vectorEnd + compared);
      return FindAsciiLinear(probe, text, n, i + 1);
    }
  }
  CountWork(i - vectorEnd + compared);
  // A break on a match leaves i + m <= n true, while running out of places makes it false, so one
  // test tells them apart.
  return i + m <= n ? i : n;
}
