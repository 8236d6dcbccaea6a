// The "re:" pattern language: a compiler into a small automaton, a per-thread cache and a
// matcher that runs in time linear in states x text length.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/search/text_find.h"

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

// States of the pattern's automaton made deterministic as texts need them: each state is a set of
// automaton states, each transition is taken per class of code points that every state treats
// alike. Bounded; a search that would pass the bound is run by the automaton instead.
struct PatternDfa {
  bool ready = false;
  std::vector<uint32_t> bounds;       // class k holds the code points from bounds[k] below bounds[k + 1]
  uint16_t asciiClass[128] = {};      // class of each ASCII code point
  uint16_t asciiFoldedClass[128] = {};  // the same with A-Z taken as a-z
  uint32_t classCount = 0;
  std::vector<int32_t> startSet;      // closure of the start state (consuming and accept states only)
  std::vector<int32_t> next;          // state * classCount + class: the next state, -1 not built yet
  std::vector<uint8_t> accepting;
  int32_t empty = -1;                 // the state of no automaton state, once made
  std::vector<std::vector<int32_t>> sets;
  size_t setUnits = 0;                // automaton states held in all sets
  std::vector<int32_t> setHashHeads;  // open hashing of the sets, for finding a state again
  std::vector<int32_t> setHashNext;
  std::vector<int32_t> scratch;
  std::vector<uint32_t> scratchMark;
  bool hasRequired = false;           // `required` as a needle for UTF-16 text
  WordNeedle required;
  uint32_t scratchGeneration = 0;
};

struct CompiledPattern {
  std::vector<PatternState> states;
  int32_t start = -1;
  uint8_t error = 0;
  uint8_t tooLarge = 0;  // with error: the automaton would pass kPatternSizeMax
  uint8_t anchorStart = 0;
  uint8_t anchorEnd = 0;
  uint8_t isLiteral = 0;
  std::string literal;
  std::vector<uint32_t> required;  // code points every match holds in a row (may be empty)

  mutable PatternDfa dfa;  // grows with use; the pattern lives in one thread's cache

  int32_t AddState(int32_t kind);
  // One match at or after `from`; indices into codePoints, end exclusive.
  bool Search(const std::vector<uint32_t>& codePoints, size_t& outStart, size_t& outEnd, size_t from) const;
  // The same search run by the automaton alone, one thread per state.
  bool SearchAutomaton(const std::vector<uint32_t>& codePoints, size_t& outStart, size_t& outEnd, size_t from) const;
  // Whether Search from 0 finds a match in the code points of UTF-8 text (decoded as DecodeUtf8 does).
  bool MatchesUtf8(const char* bytes, size_t count) const;
  // The same for UTF-16 text, taken as its UTF-8 form with A-Z lower-cased would be.
  bool MatchesUtf16(const wchar_t* units, size_t count) const;
  bool MatchesUtf16(const char16_t* units, size_t count) const;
  // MatchesUtf16's answer for text of ASCII bytes, read as they stand: 1 a match, 0 none, -1 when
  // a byte beyond ASCII comes before the answer or the deterministic states reach their bound.
  int MatchesAsciiText(const char* bytes, size_t count) const;
  // Through the deterministic states only: 1 the end of the match Search finds (in outEnd),
  // 0 no match, -1 the bound was reached.
  int DfaFindEnd(const std::vector<uint32_t>& codePoints, size_t from, size_t& outEnd) const;
  // The run every match holds as a needle for UTF-16 text (A-Z folded), or null when there is none.
  const WordNeedle* RequiredNeedle() const;
};

// Bounds of one pattern's deterministic states: their number, their transitions and the
// automaton states their sets hold.
const uint32_t kPatternDfaStatesMax = 4096;
const uint32_t kPatternDfaCellsMax = 1u << 20;

// The most a pattern's automaton may hold: its states plus the ranges of its classes. A larger
// pattern is refused (error and tooLarge set), so a search's cost per code point stays bounded.
const size_t kPatternSizeMax = 2000;

// The work one search may do: stepping automaton threads and building deterministic states, each
// state counted with its ranges. Past kPatternStepsBase + kPatternStepsPerUnit per code point of
// the text the search gives up and finds nothing. Searches nested in a scope share its budget.
const uint64_t kPatternStepsBase = 1u << 20;
const uint64_t kPatternStepsPerUnit = 64;
struct PatternWorkScope {
  explicit PatternWorkScope(size_t units);
  ~PatternWorkScope();
  PatternWorkScope(const PatternWorkScope&) = delete;
  PatternWorkScope& operator=(const PatternWorkScope&) = delete;
};
// Takes steps from the calling thread's budget; false once it is spent.
bool SpendPatternSteps(uint64_t steps);
// Steps the calling thread's last outermost search took, and whether it gave up.
uint64_t PatternStepsTaken();
bool PatternWorkGaveUp();

// Code points of a byte string; a lead byte without its continuation bytes stands for itself.
// outOffsets (optional) gets each code point's byte offset, then the total length.
void DecodeUtf8(const std::string& bytes, std::vector<uint32_t>& outCodePoints, std::vector<size_t>* outOffsets);

// Whether a consuming state takes the code point c.
bool PatternStatePasses(const PatternState& state, uint32_t c);

void AppendClassEscape(uint32_t letter, PatternState& state);

// Compiles the text after "re:" of a keyword into `pattern` (which must be fresh).
void CompilePattern(const std::string& patternText, CompiledPattern& pattern);

// The calling thread's cached compilation of a keyword that begins with "re:". The reference
// stays valid until the next call in the same thread.
const CompiledPattern& GetCompiledPattern(const std::string& keyword);
// Misses of the calling thread's cache so far: while it is unchanged, references taken from
// GetCompiledPattern stay valid.
uint32_t PatternCacheMisses();
