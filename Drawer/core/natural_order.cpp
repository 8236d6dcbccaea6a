#include "Drawer/core/natural_order.h"

#include <algorithm>
#include <cwchar>

namespace {

// A key is one 32-bit token per character or digit run; the top two bits give its kind.
const uint32_t kNumber = 0u << 30;     // a digit run of at most 9 digits without a leading zero: its value
const uint32_t kRanked = 1u << 30;     // a ranked character: rank << 1 | 1 for a letter
const uint32_t kOther = 2u << 30;      // any other character: its code unit
const uint32_t kLongNumber = 3u << 30; // a longer digit run, or one with leading zeros
const uint32_t kKindMask = 3u << 30;
const size_t kShortRunMax = 9;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Printable ASCII whose order the key takes from the platform: digits are numbers, and the hyphen
// and the apostrophe weigh nothing in some collations.
bool IsRankable(wchar_t c) { return c >= 0x20 && c < 0x7F && !IsDigit(c) && c != L'-' && c != L'\''; }

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

NaturalRanks MakeNaturalRanks(int (*compareChars)(wchar_t a, wchar_t b)) {
  NaturalRanks ranks = {};
  std::vector<wchar_t> chars;
  for (wchar_t c = 0x20; c < 0x7F; ++c) {
    if (IsRankable(c)) chars.push_back(c);
  }
  std::stable_sort(chars.begin(), chars.end(), [&](wchar_t a, wchar_t b) { return compareChars(a, b) < 0; });
  uint8_t rank = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (i == 0 || compareChars(chars[i - 1], chars[i]) != 0) ++rank;
    ranks.rank[chars[i]] = rank;
  }
  return ranks;
}

void AppendNaturalKey(const NaturalRanks& ranks, const wchar_t* name, size_t length, std::vector<uint32_t>& keys) {
  size_t i = 0;
  while (i < length) {
    wchar_t c = name[i];
    if (IsDigit(c)) {
      size_t start = i;
      uint32_t value = 0;
      while (i < length && IsDigit(name[i])) {
        if (i - start < kShortRunMax) value = value * 10 + static_cast<uint32_t>(name[i] - L'0');
        ++i;
      }
      size_t run = i - start;
      bool shortRun = run <= kShortRunMax && (name[start] != L'0' || run == 1);
      keys.push_back(shortRun ? (kNumber | value) : kLongNumber);
      continue;
    }
    uint32_t code = static_cast<uint32_t>(c);
    if (code < 128 && ranks.rank[code] != 0) {
      keys.push_back(kRanked | static_cast<uint32_t>(ranks.rank[code]) << 1 | (IsAsciiLetter(c) ? 1u : 0u));
    } else {
      keys.push_back(kOther | (code & 0x3FFFFFFFu));
    }
    ++i;
  }
}

int CompareNaturalKeys(const uint32_t* a, size_t aLength, const uint32_t* b, size_t bLength) {
  size_t n = std::min(aLength, bLength);
  for (size_t i = 0; i < n; ++i) {
    uint32_t x = a[i], y = b[i];
    uint32_t kx = x & kKindMask, ky = y & kKindMask;
    if (x == y) {
      if (kx == kLongNumber) return kNaturalUndecided;
      continue;
    }
    if (kx == kNumber && ky == kNumber) return x < y ? -1 : 1;
    if (kx == kRanked && ky == kRanked) return x < y ? -1 : 1;
    // Numbers come before letters; against anything else only the full comparison knows.
    if (kx == kNumber && ky == kRanked && (y & 1)) return -1;
    if (kx == kRanked && ky == kNumber && (x & 1)) return 1;
    return kNaturalUndecided;
  }
  if (aLength != bLength) return aLength < bLength ? -1 : 1;
  return kNaturalUndecided;  // equal keys: case or leading zeros may still tell the names apart
}

std::vector<uint32_t> NaturalListingOrder(const NaturalRanks& ranks, const wchar_t* names,
                                          const std::vector<NaturalEntry>& entries, size_t keep,
                                          int (*fullCompare)(const wchar_t* a, const wchar_t* b)) {
  std::vector<uint32_t> keys;
  std::vector<uint32_t> keyStart(entries.size() + 1, 0);
  size_t characters = 0;
  for (const NaturalEntry& e : entries) characters += e.length;
  keys.reserve(characters);
  for (size_t i = 0; i < entries.size(); ++i) {
    AppendNaturalKey(ranks, names + entries[i].offset, entries[i].length, keys);
    keyStart[i + 1] = static_cast<uint32_t>(keys.size());
  }
  auto less = [&](uint32_t p, uint32_t q) {
    const NaturalEntry& a = entries[p];
    const NaturalEntry& b = entries[q];
    if (a.folder != b.folder) return a.folder;
    int c = CompareNaturalKeys(keys.data() + keyStart[p], keyStart[p + 1] - keyStart[p], keys.data() + keyStart[q],
                               keyStart[q + 1] - keyStart[q]);
    const wchar_t* an = names + a.offset;
    const wchar_t* bn = names + b.offset;
    if (c == kNaturalUndecided) c = Sign(fullCompare(an, bn));
    if (c != 0) return c < 0;
    int ordinal = std::wcscmp(an, bn);
    if (ordinal != 0) return ordinal < 0;
    return p < q;
  };
  std::vector<uint32_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  if (order.size() > keep) {
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(), less);
    order.resize(keep);
  } else {
    std::sort(order.begin(), order.end(), less);
  }
  return order;
}
