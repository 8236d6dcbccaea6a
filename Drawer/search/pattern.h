// The "re:" pattern language: a compiler into a small automaton, a per-thread cache and a
// matcher that runs in time linear in states x text length.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PatternRange {
  uint32_t lo;
  uint32_t hi;
};

struct PatternState {
  int32_t kind = 0;  // 0 consume one code point, 1 split, 2 accept
  uint8_t any = 0;
  uint8_t negate = 0;
  std::vector<PatternRange> ranges;
  int32_t out1 = -1;
  int32_t out2 = -1;
};

struct CompiledPattern {
  std::vector<PatternState> states;
  int32_t start = -1;
  uint8_t error = 0;
  uint8_t anchorStart = 0;
  uint8_t anchorEnd = 0;
  uint8_t isLiteral = 0;
  std::string literal;

  int32_t AddState(int32_t kind);
  // One match at or after `from`; indices into codePoints, end exclusive.
  bool Search(const std::vector<uint32_t>& codePoints, size_t& outStart, size_t& outEnd, size_t from) const;
};

// Code points of a byte string; a lead byte without its continuation bytes stands for itself.
// outOffsets (optional) gets each code point's byte offset, then the total length.
void DecodeUtf8(const std::string& bytes, std::vector<uint32_t>& outCodePoints, std::vector<size_t>* outOffsets);

void AppendClassEscape(uint32_t letter, PatternState& state);

// Compiles the text after "re:" of a keyword into `pattern` (which must be fresh).
void CompilePattern(const std::string& patternText, CompiledPattern& pattern);

// The calling thread's cached compilation of a keyword that begins with "re:". The reference
// stays valid until the next call in the same thread.
const CompiledPattern& GetCompiledPattern(const std::string& keyword);
