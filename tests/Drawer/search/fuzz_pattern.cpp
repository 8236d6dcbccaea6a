// Input: pattern text, a zero byte, then the text to search.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/search/pattern.h"
#include "Drawer/search/query_match.h"
#include "common/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t zero = input.find('\0');
  std::string pattern = input.substr(0, zero == std::string::npos ? input.size() : zero);
  std::string text = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  if (pattern.size() > 512) pattern.resize(512);
  std::string keyword = "re:" + pattern;
  MatchKeyword(keyword, text);
  std::vector<HitRange> hits;
  FindHitRanges(keyword, Utf8ToWide(text.data(), text.size()), hits, 64);
  for (const HitRange& h : hits) {
    if (h.begin > h.end) __builtin_trap();
  }
  return 0;
}
