#include "Drawer/search/text_find.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

wchar_t FoldWideCase(wchar_t w) {
  unsigned c = static_cast<unsigned>(w) & 0xFFFF;
  unsigned r = c;
  if (c >= 'A' && c <= 'Z') r = c + 32;
  else if (c < 0xC0) r = c;
  else if (c <= 0xDE) r = (c == 0xD7) ? c : c + 32;
  else if (c >= 0x100 && c <= 0x137) r = (c == 0x130) ? c : (c | 1);
  else if (c >= 0x139 && c <= 0x148) r = (c & 1) ? c + 1 : c;
  else if (c >= 0x14A && c <= 0x177) r = c | 1;
  else if (c == 0x178) r = 0xFF;
  else if (c >= 0x179 && c <= 0x17E) r = (c & 1) ? c + 1 : c;
  else if (c == 0x386) r = 0x3AC;
  else if (c >= 0x388 && c <= 0x38A) r = c + 37;
  else if (c == 0x38C) r = 0x3CC;
  else if (c == 0x38E || c == 0x38F) r = c + 63;
  else if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) r = c + 32;
  else if (c >= 0x400 && c <= 0x40F) r = c + 80;
  else if (c >= 0x410 && c <= 0x42F) r = c + 32;
  else if (c >= 0x460 && c <= 0x481) r = c | 1;
  else if (c >= 0x48A && c <= 0x4BF) r = c | 1;
  else if (c >= 0x4D0 && c <= 0x52F) r = c | 1;
  else if (c >= 0xFF21 && c <= 0xFF3A) r = c + 32;
  return static_cast<wchar_t>(r);
}

bool WideContainsFolded(const std::wstring& text, const std::wstring& needle) {
  WordNeedle n;
  PrepareNeedle(needle.data(), needle.size(), CaseFoldTable(), n);
  return ContainsNeedle(n, text.data(), text.size());
}

namespace {

// A fold table and the units it changes, as (folded unit, unit) pairs in ascending order.
struct FoldTable {
  uint16_t map[65536];
  std::vector<std::pair<uint16_t, uint16_t>> moved;
};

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
  const FoldTable& t = fold == CaseFold().map ? CaseFold() : AsciiFold();
  uint8_t n = 0;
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

template <typename Unit>
inline bool SameAt(const WordNeedle& nd, const Unit* text, size_t at) {
  const size_t m = nd.units.size();
  for (size_t k = 0; k < m; ++k) {
    if (FoldUnit(nd.fold, text[at + k]) != nd.units[k]) return false;
  }
  return true;
}

template <typename Unit>
bool ScanScalar(const WordNeedle& nd, const Unit* text, size_t n, size_t from) {
  const size_t m = nd.units.size();
  const uint16_t first = nd.units[0];
  for (size_t i = from; i + m <= n; ++i) {
    if (FoldUnit(nd.fold, text[i]) == first && SameAt(nd, text, i)) return true;
  }
  return false;
}

#if defined(__SSE2__)
// Eight positions at a time: the units at the needle's first and last place are tested against
// the text units folding to them, and only positions passing both are compared in full.
template <typename Unit>
bool Scan16(const WordNeedle& nd, const Unit* text, size_t n) {
  const size_t m = nd.units.size();
  __m128i f[4], l[4];
  for (int k = 0; k < 4; ++k) {
    f[k] = _mm_set1_epi16(static_cast<short>(nd.firstUnits[k < nd.firstCount ? k : 0]));
    l[k] = _mm_set1_epi16(static_cast<short>(nd.lastUnits[k < nd.lastCount ? k : 0]));
  }
  size_t i = 0;
  for (; i + m + 7 <= n; i += 8) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m - 1));
    __m128i ea = _mm_cmpeq_epi16(a, f[0]);
    __m128i eb = _mm_cmpeq_epi16(b, l[0]);
    for (int k = 1; k < nd.firstCount; ++k) ea = _mm_or_si128(ea, _mm_cmpeq_epi16(a, f[k]));
    for (int k = 1; k < nd.lastCount; ++k) eb = _mm_or_si128(eb, _mm_cmpeq_epi16(b, l[k]));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ea, eb))) & 0x5555u;
    while (mask) {
      unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (SameAt(nd, text, i + bit / 2)) return true;
      mask &= mask - 1;
    }
  }
  return ScanScalar(nd, text, n, i);
}
#endif

template <typename Unit>
bool Contains(const WordNeedle& nd, const Unit* text, size_t n) {
  const size_t m = nd.units.size();
  if (m == 0) return true;
  if (m > n) return false;
#if defined(__SSE2__)
  if constexpr (sizeof(Unit) == 2) {
    if (nd.firstCount && nd.lastCount) return Scan16(nd, text, n);
  }
#endif
  return ScanScalar(nd, text, n, 0);
}

}  // namespace

const uint16_t* CaseFoldTable() { return CaseFold().map; }

const uint16_t* AsciiFoldTable() { return AsciiFold().map; }

void PrepareNeedle(const wchar_t* word, size_t length, const uint16_t* fold, WordNeedle& out) {
  out.fold = fold;
  out.units.resize(length);
  for (size_t i = 0; i < length; ++i) out.units[i] = static_cast<char16_t>(FoldUnit(fold, word[i]));
  out.firstCount = out.lastCount = 0;
  if (length == 0) return;
  out.firstCount = UnitsFoldingTo(fold, static_cast<uint16_t>(out.units[0]), out.firstUnits);
  out.lastCount = UnitsFoldingTo(fold, static_cast<uint16_t>(out.units[length - 1]), out.lastUnits);
}

bool ContainsNeedle(const WordNeedle& needle, const wchar_t* text, size_t length) {
  return Contains(needle, text, length);
}

bool ContainsNeedle(const WordNeedle& needle, const char16_t* text, size_t length) {
  return Contains(needle, text, length);
}

namespace {

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameBytesAt(const char* text, size_t at, const std::string& lowered) {
  for (size_t k = 0; k < lowered.size(); ++k) {
    if (LowerAscii(text[at + k]) != lowered[k]) return false;
  }
  return true;
}

}  // namespace

size_t FindAsciiNoCase(const char* text, size_t n, size_t from, const std::string& word) {
  std::string w = word;
  for (char& c : w) c = LowerAscii(c);
  const size_t m = w.size();
  if (m == 0) return from <= n ? from : n;
  if (m > n) return n;
  size_t i = from;
#if defined(__SSE2__)
  // Sixteen places at a time: the first and the last byte, in either case, must fit.
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  const __m128i f0 = _mm_set1_epi8(w[0]), f1 = _mm_set1_epi8(upper(w[0]));
  const __m128i l0 = _mm_set1_epi8(w[m - 1]), l1 = _mm_set1_epi8(upper(w[m - 1]));
  for (; i + m + 15 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m - 1));
    __m128i ea = _mm_or_si128(_mm_cmpeq_epi8(a, f0), _mm_cmpeq_epi8(a, f1));
    __m128i eb = _mm_or_si128(_mm_cmpeq_epi8(b, l0), _mm_cmpeq_epi8(b, l1));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(ea, eb)));
    while (mask) {
      unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (SameBytesAt(text, i + bit, w)) return i + bit;
      mask &= mask - 1;
    }
  }
#endif
  for (; i + m <= n; ++i) {
    if (SameBytesAt(text, i, w)) return i;
  }
  return n;
}
