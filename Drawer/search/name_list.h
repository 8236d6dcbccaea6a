// Names held for matching: one buffer of UTF-16 units with each name's start, so a search over
// many names reads one block of memory and allocates nothing per name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct NameList {
  std::vector<char16_t> units;
  std::vector<uint32_t> offsets = {0};  // name i is units[offsets[i]] up to units[offsets[i + 1]]

  size_t Count() const { return offsets.size() - 1; }
  const char16_t* Name(size_t i) const { return units.data() + offsets[i]; }
  size_t Length(size_t i) const { return offsets[i + 1] - offsets[i]; }
  void Clear();
  // False (nothing added) when the buffer would pass 2^32 units.
  bool Add(const wchar_t* name, size_t length);
  // Every unit through the neutral case folding, as the index keeps its lower-cased names.
  void FoldCase();
};
