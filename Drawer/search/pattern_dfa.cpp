// Deterministic states of a compiled pattern, built as texts reach them.
#include <algorithm>

#include "Drawer/search/pattern.h"
#include "common/utf.h"

namespace {

// Marks a transition not built yet. Both constants are negative, so neither can be mistaken for a
// state number or a stored transition.
const int32_t kUnknown = -1;
const int32_t kOverBound = -2;

// Depends on the order of the elements, so sets must be sorted before they are hashed or compared.
uint32_t HashSet(const std::vector<int32_t>& set) {
  uint32_t h = 2166136261u;
  for (int32_t v : set) h = (h ^ static_cast<uint32_t>(v)) * 16777619u;
  return h;
}

// Adds the consuming and accept states reachable from `state` through splits to dfa.scratch.
void AddClosure(const CompiledPattern& p, PatternDfa& dfa, int32_t state, std::vector<int32_t>& stack) {
  stack.clear();
  stack.push_back(state);
  while (!stack.empty()) {
    int32_t s = stack.back();
    stack.pop_back();
    // An exit without a target is -1 and leads nowhere.
    if (s < 0 || static_cast<size_t>(s) >= p.states.size()) continue;
    // The mark keeps a state from being added twice and ends cycles of splits, such as those of
    // "(a*)*".
    if (dfa.scratchMark[static_cast<size_t>(s)] == dfa.scratchGeneration) continue;
    dfa.scratchMark[static_cast<size_t>(s)] = dfa.scratchGeneration;
    const PatternState& ps = p.states[static_cast<size_t>(s)];
    if (ps.kind == 1) {
      stack.push_back(ps.out1);
      stack.push_back(ps.out2);
    } else {
      dfa.scratch.push_back(s);
    }
  }
}

// Raising the generation makes all old marks stale without touching them. When the counter wraps
// to 0 the marks are cleared, or one from long ago could pass for current.
void NewGeneration(PatternDfa& dfa) {
  if (++dfa.scratchGeneration == 0) {
    std::fill(dfa.scratchMark.begin(), dfa.scratchMark.end(), 0);
    dfa.scratchGeneration = 1;
  }
  dfa.scratch.clear();
}

// The state for the set in dfa.scratch (sorted), made when new; kOverBound past the bounds.
int32_t StateFor(const CompiledPattern& p, PatternDfa& dfa) {
  std::vector<int32_t>& set = dfa.scratch;
  // Masking works as a remainder because the number of heads, 1024, is a power of two.
  uint32_t h = HashSet(set) & static_cast<uint32_t>(dfa.setHashHeads.size() - 1);
  for (int32_t i = dfa.setHashHeads[h]; i >= 0; i = dfa.setHashNext[static_cast<size_t>(i)]) {
    if (dfa.sets[static_cast<size_t>(i)] == set) return i;
  }
  size_t count = dfa.sets.size();
  // The new state's own row counts too: with 300 classes, 3495 states need 1,048,500 cells and
  // fit, while one more would need 1,048,800, above 1,048,576.
  if (count >= kPatternDfaStatesMax || (count + 1) * dfa.classCount > kPatternDfaCellsMax ||
      dfa.setUnits + set.size() > kPatternDfaCellsMax) {
    return kOverBound;
  }
  dfa.setUnits += set.size();
  int32_t id = static_cast<int32_t>(count);
  bool accept = false;
  for (int32_t s : set) accept = accept || p.states[static_cast<size_t>(s)].kind == 2;
  dfa.sets.push_back(set);
  dfa.accepting.push_back(accept ? 1 : 0);
  if (set.empty()) dfa.empty = id;
  // The new row begins at id * classCount. Growing may move the array, so Run fetches its pointer
  // again after Build.
  dfa.next.resize(dfa.next.size() + dfa.classCount, kUnknown);
  dfa.setHashNext.push_back(dfa.setHashHeads[h]);
  dfa.setHashHeads[h] = id;
  return id;
}

void Prepare(const CompiledPattern& p, PatternDfa& dfa) {
  dfa.ready = true;
  // The 0 gives each code point a class, 10 and 11 set the line feed apart, and 128 begins the
  // code points beyond ASCII.
  std::vector<uint32_t> b = {0, 10, 11, 128};
  for (const PatternState& s : p.states) {
    for (const PatternRange& r : s.ranges) {
      b.push_back(r.lo);
      // A class ends after the range's last code point; at the highest value there is no next one
      // and the sum would wrap. "[a-c]" adds 97 and 100, so the bounds are 0, 10, 11, 97, 100, 128
      // and "b" (98) is in class 3.
      if (r.hi < 0xFFFFFFFFu) b.push_back(r.hi + 1);
    }
  }
  std::sort(b.begin(), b.end());
  b.erase(std::unique(b.begin(), b.end()), b.end());
  dfa.bounds = b;
  dfa.classCount = static_cast<uint32_t>(b.size());
  for (uint32_t c = 0; c < 128; ++c) {
    dfa.asciiClass[c] = static_cast<uint16_t>(std::upper_bound(b.begin(), b.end(), c) - b.begin() - 1);
  }
  for (uint32_t c = 0; c < 128; ++c) {
    dfa.asciiFoldedClass[c] = dfa.asciiClass[(c >= 'A' && c <= 'Z') ? c + 32 : c];
  }
  dfa.scratchMark.assign(p.states.size(), 0);
  dfa.setHashHeads.assign(1024, -1);
  std::vector<int32_t> stack;
  NewGeneration(dfa);
  if (p.start >= 0) AddClosure(p, dfa, p.start, stack);
  std::sort(dfa.scratch.begin(), dfa.scratch.end());
  // Kept apart from state 0, since Build joins it to other states' sets.
  dfa.startSet = dfa.scratch;
  StateFor(p, dfa);  // state 0: where every search begins
  // UTF-16 text without the required run cannot match (U+FFFD stands for unpaired surrogates too).
  std::wstring units;
  bool plain = !p.required.empty();
  for (uint32_t c : p.required) {
    if (c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) plain = false;
    if (c >= 0x10000) {
      // Splits into a surrogate pair: for U+1F600 the remainder is F600, which gives D83D and
      // DE00.
      units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<wchar_t>(c);
    }
  }
  if (plain) {
    PrepareNeedle(units.data(), units.size(), AsciiFoldTable(), dfa.required);
    dfa.hasRequired = true;
  }
}

// A transition as the run loop reads it: the target's first cell times 2, plus 1 when it accepts.
inline int32_t Entry(const PatternDfa& dfa, int32_t state) {
  // With 6 classes, accepting state 5 becomes 5 * 6 * 2 + 1 = 61. The cell bound of 2^20 keeps the
  // doubled value well inside 32 bits.
  return static_cast<int32_t>((static_cast<uint32_t>(state) * dfa.classCount) << 1) |
         dfa.accepting[static_cast<size_t>(state)];
}

// The transition of `state` on class `k`: the closure of what its states (and, unless the
// pattern is anchored at the start, the start closure) consume.
int32_t Build(const CompiledPattern& p, PatternDfa& dfa, int32_t state, uint32_t k) {
  // One code point can speak for its class, because ranges begin and end at class bounds.
  uint32_t c = dfa.bounds[k];
  std::vector<int32_t> stack;
  // A copy, because it is extended below and StateFor may move the sets when it adds one.
  std::vector<int32_t> from = dfa.sets[static_cast<size_t>(state)];
  // Joining the start closure at each step lets a match begin at any position. An anchored pattern
  // goes without it, so its set can become empty.
  if (!p.anchorStart) {
    from.insert(from.end(), dfa.startSet.begin(), dfa.startSet.end());
  }
  uint64_t steps = from.size();
  for (int32_t s : from) steps += p.states[static_cast<size_t>(s)].ranges.size();
  // Paid before the work is done; a refused step leaves the transition unbuilt.
  if (!SpendPatternSteps(steps)) return kOverBound;
  NewGeneration(dfa);
  for (int32_t s : from) {
    const PatternState& ps = p.states[static_cast<size_t>(s)];
    if (ps.kind == 0 && PatternStatePasses(ps, c)) AddClosure(p, dfa, ps.out1, stack);
  }
  std::sort(dfa.scratch.begin(), dfa.scratch.end());
  int32_t t = StateFor(p, dfa);
  // Past the bound nothing is stored, so the cell stays unknown.
  if (t >= 0) dfa.next[static_cast<size_t>(state) * dfa.classCount + k] = Entry(dfa, t);
  return t;
}

uint32_t ClassOf(const PatternDfa& dfa, uint32_t c) {
  // upper_bound finds the first bound above c. As the first bound is 0, at least one lies at or
  // below c and the subtraction cannot go under zero.
  return static_cast<uint32_t>(std::upper_bound(dfa.bounds.begin(), dfa.bounds.end(), c) - dfa.bounds.begin() - 1);
}

// Code points of UTF-8 as DecodeUtf8 reads them.
struct Utf8Reader {
  const unsigned char* p;
  size_t n;
  size_t i = 0;
  bool Done() const { return i >= n; }
  bool Ascii() const { return p[i] < 0x80; }
  uint32_t TakeAscii() { return p[i++]; }
  uint32_t Take() {
    uint32_t b = p[i];
    size_t extra = 0;
    uint32_t v = 0;
    if (b >= 0xC0 && b <= 0xDF) extra = 1, v = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) extra = 2, v = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF7) extra = 3, v = b & 0x07;
    // Malformed input must be read just as DecodeUtf8 reads it, or the answer could change when
    // the search falls back to the automaton.
    if (extra == 0 || extra > n - i - 1) {
      ++i;
      return b;
    }
    for (size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ++i;
        return b;
      }
      v = (v << 6) | (p[i + k] & 0x3F);
    }
    i += extra + 1;
    return v;
  }
};

// Code points of UTF-16 as its UTF-8 form (unpaired surrogates as U+FFFD) decodes.
template <typename Unit>
struct Utf16Reader {
  const Unit* p;
  size_t n;
  size_t i = 0;
  bool Done() const { return i >= n; }
  // The mask drops higher bits where the unit type is wider than 16 bits.
  bool Ascii() const { return (static_cast<uint32_t>(p[i]) & 0xFFFF) < 0x80; }
  uint32_t TakeAscii() { return static_cast<uint32_t>(p[i++]) & 0xFFFF; }
  uint32_t Take() {
    uint32_t u = static_cast<uint32_t>(p[i++]) & 0xFFFF;
    // A high surrogate without its low half falls through to U+FFFD, and the unit after it is left
    // for the next call.
    if (u >= 0xD800 && u <= 0xDBFF && i < n) {
      uint32_t low = static_cast<uint32_t>(p[i]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        ++i;
        return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) return 0xFFFD;
    return u;
  }
};

// ASCII bytes; the first byte beyond ASCII ends the text and is noted.
struct AsciiReader {
  const unsigned char* p;
  size_t n;
  size_t i = 0;
  bool wide = false;
  bool Done() const { return i >= n; }
  bool Ascii() const { return p[i] < 0x80; }
  uint32_t TakeAscii() { return p[i++]; }
  uint32_t Take() {
    // Cutting n to i ends the text for Run. The 0 returned still takes one transition, but its
    // outcome is dropped, as MatchesAsciiText answers -1 once `wide` is set.
    wide = true;
    n = i;
    return 0;
  }
};

struct CodePointReader {
  const std::vector<uint32_t>& cps;
  size_t i;
  bool Done() const { return i >= cps.size(); }
  bool Ascii() const { return cps[i] < 0x80; }
  uint32_t TakeAscii() { return cps[i++]; }
  uint32_t Take() { return cps[i++]; }
};

// Runs the states over the reader: 1 with the position where the first match ends, 0 none, -1
// over the bound. `ascii` is the class table of ASCII code points (folded or not).
template <typename Reader>
int Run(const CompiledPattern& p, Reader& r, const uint16_t* ascii, size_t& outEnd) {
  PatternDfa& dfa = p.dfa;
  if (!dfa.ready) Prepare(p, dfa);
  if (dfa.sets.empty()) return -1;
  const bool endOnly = p.anchorEnd != 0;
  // In an anchored pattern the empty set cannot lead to a match, so Run may stop there. Without
  // the anchor the start closure revives it, so no state counts as dead.
  const int32_t dead = p.anchorStart && dfa.empty >= 0 ? Entry(dfa, dfa.empty) : -1;
  int32_t entry = Entry(dfa, 0);
  // The start state already accepts, so an empty match ends where reading begins.
  if (!endOnly && (entry & 1)) {
    outEnd = r.i;
    return 1;
  }
  const int32_t* next = dfa.next.data();
  while (!r.Done()) {
    uint32_t k = r.Ascii() ? ascii[r.TakeAscii()] : ClassOf(dfa, r.Take());
    int32_t t = next[(entry >> 1) + static_cast<int32_t>(k)];
    if (t < 0) {
      // Recovers the state number from its row: 61 >> 1 is 30, and 30 / 6 is 5.
      int32_t made = Build(p, dfa, (entry >> 1) / static_cast<int32_t>(dfa.classCount), k);
      if (made == kOverBound) return -1;
      // Build may have moved the array.
      next = dfa.next.data();
      t = Entry(dfa, made);
    }
    entry = t;
    if (entry & 1) {
      // With an end anchor, accepting midway does not count and reading goes on: "a$" on "aba"
      // passes the first "a" and is decided by the last.
      if (!endOnly) {
        outEnd = r.i;
        return 1;
      }
    } else if (entry == dead) {
      return 0;
    }
  }
  if (endOnly && (entry & 1)) {
    outEnd = r.i;
    return 1;
  }
  return 0;
}

// Turns down patterns that failed to compile and literal ones, whose start is still -1.
bool Usable(const CompiledPattern& p) {
  return !p.error && p.start >= 0 && static_cast<size_t>(p.start) < p.states.size();
}

// Answers by the automaton alone, for searches whose deterministic states reached their bound.
bool SearchDecoded(const CompiledPattern& p, const std::string& bytes) {
  std::vector<uint32_t> cps;
  DecodeUtf8(bytes, cps, nullptr);
  size_t s = 0, e = 0;
  return p.SearchAutomaton(cps, s, e, 0);
}

template <typename Unit>
bool MatchesWide(const CompiledPattern& p, const Unit* units, size_t count) {
  if (!Usable(p)) return false;
  // Opened before Run, because building transitions draws on the thread's step budget.
  PatternWorkScope work(count);
  // hasRequired is set by Prepare, so it cannot be read earlier.
  if (!p.dfa.ready) Prepare(p, p.dfa);
  // Rejects most plain misses by a substring search, before any state is stepped.
  if (p.dfa.hasRequired && !ContainsNeedle(p.dfa.required, units, count)) return false;
  Utf16Reader<Unit> r{units, count};
  size_t end = 0;
  int found = Run(p, r, p.dfa.asciiFoldedClass, end);
  if (found >= 0) return found == 1;
  // Gives the automaton the same text that Utf16Reader and the folded class table present: UTF-8
  // with A-Z lower-cased.
  std::string bytes = WideToUtf8(std::wstring(units, units + count));
  for (char& c : bytes) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return SearchDecoded(p, bytes);
}

}  // namespace

int CompiledPattern::DfaFindEnd(const std::vector<uint32_t>& cps, size_t from, size_t& outEnd) const {
  if (!Usable(*this) || from > cps.size()) return 0;
  // An anchored pattern can match at position 0 alone, so a later start finds nothing.
  if (anchorStart && from != 0) return 0;
  PatternWorkScope work(cps.size() - from);
  CodePointReader r{cps, from};
  return Run(*this, r, dfa.asciiClass, outEnd);
}

bool CompiledPattern::MatchesUtf8(const char* bytes, size_t count) const {
  if (!Usable(*this)) return false;
  PatternWorkScope work(count);
  Utf8Reader r{reinterpret_cast<const unsigned char*>(bytes), count};
  size_t end = 0;
  // Uses the unfolded table, so capitals in the bytes are matched as they stand.
  int found = Run(*this, r, dfa.asciiClass, end);
  if (found >= 0) return found == 1;
  return SearchDecoded(*this, std::string(bytes, count));
}

bool CompiledPattern::MatchesUtf16(const wchar_t* units, size_t count) const { return MatchesWide(*this, units, count); }

int CompiledPattern::MatchesAsciiText(const char* bytes, size_t count) const {
  if (!Usable(*this)) return 0;
  PatternWorkScope work(count);
  AsciiReader r{reinterpret_cast<const unsigned char*>(bytes), count};
  size_t end = 0;
  int found = Run(*this, r, dfa.asciiFoldedClass, end);
  // A match found before the first byte beyond ASCII leaves `wide` unset and stands; once that
  // byte has been read the result says nothing about the whole text.
  return r.wide ? -1 : found;
}

// The needle lies inside the pattern's own dfa, so the pointer is good only while the pattern
// keeps its cache slot.
const WordNeedle* CompiledPattern::RequiredNeedle() const {
  if (!Usable(*this)) return nullptr;
  if (!dfa.ready) Prepare(*this, dfa);
  return dfa.hasRequired ? &dfa.required : nullptr;
}
bool CompiledPattern::MatchesUtf16(const char16_t* units, size_t count) const {
  return MatchesWide(*this, units, count);
}
