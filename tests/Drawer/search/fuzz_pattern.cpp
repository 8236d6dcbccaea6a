// Input: pattern text, a zero byte, then the text to search.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/search/pattern.h"
#include "Drawer/search/query_match.h"
#include "common/utf.h"
#include "tests/support/fuzz_work_budget.h"

// Without a zero byte the whole input is the pattern and the text is empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t zero = input.find('\0');
  std::string pattern = input.substr(0, zero == std::string::npos ? input.size() : zero);
  std::string text = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  // Cut after the split, so a long pattern does not shorten the text.
  if (pattern.size() > 512) pattern.resize(512);
  std::string keyword = "re:" + pattern;
  MatchKeyword(keyword, text);
  std::vector<HitRange> hits;
  FindHitRanges(keyword, Utf8ToWide(text.data(), text.size()), hits, 64);
  for (const HitRange& h : hits) {
    if (h.begin > h.end) __builtin_trap();
  }
  // The deterministic states against the automaton they are built from.
  const CompiledPattern& p = GetCompiledPattern(keyword);
  if (!p.isLiteral && !p.error && p.start >= 0) {
    std::vector<uint32_t> cps;
    DecodeUtf8(text, cps, nullptr);
    // Answers are compared only where no search gave up on its budget.
    size_t s0 = 0, e0 = 0, s1 = 0, e1 = 0;
    bool nfa = p.SearchAutomaton(cps, s0, e0, 0);
    // Saved before the next search runs, because the same call is then asked about that one.
    bool whole = !PatternWorkGaveUp();
    bool dfa = p.MatchesUtf8(text.data(), text.size());
    if (whole && !PatternWorkGaveUp() && dfa != nfa) __builtin_trap();
    // The remainder gives a start from 0 up to and including the end: with size 10 and 3 code
    // points, 10 % 4 is 2.
    size_t from = cps.empty() ? 0 : (size % (cps.size() + 1));
    bool a = p.SearchAutomaton(cps, s0, e0, from);
    whole = !PatternWorkGaveUp();
    bool b = p.Search(cps, s1, e1, from);
    // Positions count only when both found a match; otherwise they may hold old values.
    if (whole && !PatternWorkGaveUp() && (a != b || (a && (s0 != s1 || e0 != e1)))) __builtin_trap();
    std::wstring wide = Utf8ToWide(text.data(), text.size());
    // Made from wide and not from text, so that both searches see the same characters even where
    // the input is not valid UTF-8.
    std::string lowered = WideToUtf8(wide);
    for (char& c : lowered) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    bool u16 = p.MatchesUtf16(wide.data(), wide.size());
    whole = !PatternWorkGaveUp();
    bool u8 = p.MatchesUtf8(lowered.data(), lowered.size());
    if (whole && !PatternWorkGaveUp() && u16 != u8) __builtin_trap();
    // No search spends much more than its budget.
    if (PatternStepsTaken() > kPatternStepsBase + kPatternStepsPerUnit * (lowered.size() + 1) + 2 * kPatternSizeMax) {
      __builtin_trap();
    }
  }
  return 0;
}
