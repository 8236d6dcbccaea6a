// Natural order of file names (the shell's logical comparison: digit runs by value, letters ignoring
// case) through a key computed once per name. The key decides where every implementation of that
// comparison agrees; the rest is left to the platform's own comparison, so the order is the
// platform's exactly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Ranks of the printable ASCII characters the key orders by itself, from a one-character comparison
// (case variants share a rank); digits, '-', '\'' and all other characters have rank 0.
struct NaturalRanks {
  uint8_t rank[128];
};
// `compareChars` answers like a comparison of the two one-character strings (<0, 0, >0).
NaturalRanks MakeNaturalRanks(int (*compareChars)(wchar_t a, wchar_t b));

// Appends the key of name[0..length) to keys.
void AppendNaturalKey(const NaturalRanks& ranks, const wchar_t* name, size_t length, std::vector<uint32_t>& keys);

// Compares two keys: -1, 0 or 1, or kNaturalUndecided where only the full comparison may answer.
const int kNaturalUndecided = 2;
int CompareNaturalKeys(const uint32_t* a, size_t aLength, const uint32_t* b, size_t bLength);

// One listed entry: its zero-terminated name at `names` + offset.
struct NaturalEntry {
  uint32_t offset;
  uint32_t length;
  bool folder;
};

// The indices of the first `keep` entries in listing order (folders first, then names in natural
// order; equal names by code units). `fullCompare` compares two zero-terminated names where the
// key cannot.
std::vector<uint32_t> NaturalListingOrder(const NaturalRanks& ranks, const wchar_t* names,
                                          const std::vector<NaturalEntry>& entries, size_t keep,
                                          int (*fullCompare)(const wchar_t* a, const wchar_t* b));
