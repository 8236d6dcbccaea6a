/*
 * Compiles pattern text into an automaton by recursive descent: alternations are made of
 * sequences, sequences of atoms, and a group atom leads back to an alternation. Each parsing step
 * returns a fragment, a start state with exits that still lack a target, and Patch joins fragments
 * by filling those in. CompilePattern takes the anchors off first, parses what lies between them,
 * adds the accept state last, and then reads the same code points again for a run that matches
 * must hold. Text without special characters is kept as a literal and gets no states. After an
 * error the fragments are empty, so callers test pattern->error before using one.
 */
#include "Drawer/search/pattern.h"

#include <cstring>
#include "common/work_count.h"

namespace {

// Groups deeper than this are refused, so hostile input cannot exhaust the stack.
const int kMaxGroupDepth = 200;

struct PatternFragment {
  int32_t start = -1;
  // Indices rather than pointers, because the states vector moves as it grows. Exit 15 is out2 of
  // state 7.
  std::vector<int32_t> exits;  // state index * 2 + 0 (out1) or + 1 (out2)
};

void Patch(CompiledPattern& p, const std::vector<int32_t>& exits, int32_t target) {
  for (int32_t e : exits) {
    PatternState& s = p.states[static_cast<size_t>(e / 2)];
    if (e % 2 == 0) s.out1 = target; else s.out2 = target;
  }
}

struct PatternParser {
  CompiledPattern* pattern = nullptr;
  std::vector<uint32_t> cps;
  // End of the text to parse; a closing "$" anchor lies beyond it.
  size_t count = 0;
  size_t pos = 0;
  int depth = 0;
  size_t ranges = 0;  // held by the states so far

  PatternFragment Fail() {
    pattern->error = 1;
    return PatternFragment();
  }
  // Refused once the automaton passes its bound, before the rest of the text is read.
  bool Oversized(size_t more) {
    if (pattern->states.size() + ranges + more <= kPatternSizeMax) return false;
    pattern->error = 1;
    pattern->tooLarge = 1;
    return true;
  }

  PatternFragment ParseAlternation();
  PatternFragment ParseSequence();
  PatternFragment ParseAtom();
  PatternFragment ParseClass();
};

// Chains the alternatives through splits: "a|b|c" gives a split between "a" and "b", then a second
// one whose out1 is the first split and whose out2 is "c". The exits of all alternatives are
// gathered, so one later Patch joins them to what follows.
PatternFragment PatternParser::ParseAlternation() {
  PatternFragment result = ParseSequence();
  if (pattern->error) return PatternFragment();
  while (pos < count && cps[pos] == '|') {
    ++pos;
    PatternFragment next = ParseSequence();
    if (pattern->error || Oversized(1)) return PatternFragment();
    int32_t split = pattern->AddState(1);
    pattern->states[split].out1 = result.start;
    pattern->states[split].out2 = next.start;
    result.start = split;
    result.exits.insert(result.exits.end(), next.exits.begin(), next.exits.end());
  }
  return result;
}

PatternFragment PatternParser::ParseSequence() {
  PatternFragment seq;
  bool any = false;
  while (pos < count && cps[pos] != '|' && cps[pos] != ')') {
    PatternFragment atom = ParseAtom();
    if (pattern->error || Oversized(0)) return PatternFragment();
    // Quantifiers stack, each wrapping the fragment so far: in "a+?" the "?" makes "a+" optional
    // and does not mean a shorter match.
    while (pos < count && (cps[pos] == '*' || cps[pos] == '+' || cps[pos] == '?')) {
      if (Oversized(1)) return PatternFragment();
      uint32_t q = cps[pos++];
      int32_t split = pattern->AddState(1);
      pattern->states[split].out1 = atom.start;
      if (q == '?') {
        atom.start = split;
        // The split's out2 skips the atom, and the atom's own exits stay open beside it.
        atom.exits.push_back(split * 2 + 1);
      } else {
        // The atom leads back to the split, whose out2 is the one way out. "+" still enters at the
        // atom, so it is taken at least once; "*" enters at the split and may leave at once.
        Patch(*pattern, atom.exits, split);
        if (q == '*') atom.start = split;
        atom.exits.assign(1, split * 2 + 1);
      }
    }
    if (!any) {
      seq = atom;
      any = true;
    } else {
      Patch(*pattern, seq.exits, atom.start);
      seq.exits = atom.exits;
    }
  }
  // An empty sequence, as in "()" or after the bar in "a|", becomes a split with both exits open:
  // it consumes nothing but gives the callers a start state to link to.
  if (!any) {
    int32_t split = pattern->AddState(1);
    seq.start = split;
    seq.exits = {split * 2, split * 2 + 1};
  }
  return seq;
}

PatternFragment PatternParser::ParseAtom() {
  // ParseSequence calls this with pos inside the text and not at "|" or ")". A quantifier found
  // here has no atom before it and is taken as a plain character, so "*a" matches a star followed
  // by "a".
  uint32_t c = cps[pos];
  if (c == '(') {
    ++pos;
    // Depth is not lowered on failure, which does no harm as the error ends the whole parse.
    if (++depth > kMaxGroupDepth) return Fail();
    PatternFragment inner = ParseAlternation();
    --depth;
    if (pattern->error) return PatternFragment();
    if (pos >= count || cps[pos] != ')') return Fail();
    ++pos;
    return inner;
  }
  if (c == '[') {
    ++pos;
    return ParseClass();
  }
  PatternFragment f;
  if (c == '.') {
    ++pos;
    f.start = pattern->AddState(0);
    pattern->states[f.start].any = 1;
  } else if (c == '\\') {
    if (pos + 1 >= count) return Fail();
    f.start = pattern->AddState(0);
    AppendClassEscape(cps[pos + 1], pattern->states[f.start]);
    pos += 2;
  } else {
    ++pos;
    f.start = pattern->AddState(0);
    pattern->states[f.start].ranges.push_back({c, c});
  }
  ranges += pattern->states[f.start].ranges.size();
  f.exits.push_back(f.start * 2);
  return f;
}

PatternFragment PatternParser::ParseClass() {
  // Collected apart from the automaton and added once the class closes, so a class that fails
  // leaves no state behind.
  PatternState cls;
  if (pos < count && cps[pos] == '^') {
    cls.negate = 1;
    ++pos;
    if (pos >= count) return Fail();
  }
  // A "]" in first place is a member, not the end: "[]a]" holds "]" and "a".
  if (pos < count && cps[pos] == ']') {
    cls.ranges.push_back({']', ']'});
    ++pos;
  }
  for (;;) {
    if (pos >= count) return Fail();
    // These ranges are not yet in the running total, so they are passed in to let a long class hit
    // the bound while it is being read.
    if (Oversized(cls.ranges.size())) return PatternFragment();
    uint32_t x = cps[pos];
    if (x == ']') {
      ++pos;
      break;
    }
    if (x == '\\') {
      if (pos + 1 >= count) return Fail();
      AppendClassEscape(cps[pos + 1], cls);
      pos += 2;
      continue;
    }
    // A "-" just before the closing bracket is a plain member: "[a-]" holds "a" and "-".
    if (pos + 2 < count && cps[pos + 1] == '-' && cps[pos + 2] != ']') {
      uint32_t y = cps[pos + 2];
      size_t next = pos + 3;
      if (y == '\\') {
        if (pos + 3 >= count) return Fail();
        uint32_t e = cps[pos + 3];
        // The upper end must be a single code point, so an escape that stands for a set, such as
        // \d, is refused here.
        if (e == 'r') y = 13;
        else if (e == 't') y = 9;
        else if (e == 'n') y = 10;
        else return Fail();
        next = pos + 4;
      }
      if (y < x) return Fail();
      cls.ranges.push_back({x, y});
      pos = next;
      continue;
    }
    cls.ranges.push_back({x, x});
    ++pos;
  }
  PatternFragment f;
  f.start = pattern->AddState(0);
  pattern->states[f.start].negate = cls.negate;
  ranges += cls.ranges.size();
  pattern->states[f.start].ranges = std::move(cls.ranges);
  f.exits.push_back(f.start * 2);
  return f;
}

// strchr also finds the terminating zero, so a zero byte has to be ruled out first.
bool IsSpecialByte(unsigned char b) { return b != 0 && std::strchr("$()*+.?[\\]^|", b) != nullptr; }

}  // namespace

int32_t CompiledPattern::AddState(int32_t kind) {
  PatternState s;
  s.kind = kind;
  states.push_back(std::move(s));
  return static_cast<int32_t>(states.size() - 1);
}

// Both cases of a letter mean the same set: \D gives the digits just as \d does, not their
// complement. \w lists a-z without A-Z, so capitals pass through it when the text is read folded.
void AppendClassEscape(uint32_t x, PatternState& state) {
  switch (x) {
    case 'd': case 'D':
      state.ranges.push_back({'0', '9'});
      break;
    case 'w': case 'W':
      state.ranges.push_back({'0', '9'});
      state.ranges.push_back({'a', 'z'});
      state.ranges.push_back({'_', '_'});
      break;
    case 's': case 'S':
      state.ranges.push_back({' ', ' '});
      state.ranges.push_back({'\t', '\t'});
      state.ranges.push_back({'\n', '\n'});
      state.ranges.push_back({'\r', '\r'});
      break;
    case 'n': case 'N': state.ranges.push_back({10, 10}); break;
    case 'r': case 'R': state.ranges.push_back({13, 13}); break;
    case 't': case 'T': state.ranges.push_back({9, 9}); break;
    default: state.ranges.push_back({x, x}); break;
  }
}

void DecodeUtf8(const std::string& bytes, std::vector<uint32_t>& out, std::vector<size_t>* offsets) {
  out.clear();
  if (offsets) offsets->clear();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    size_t extra = 0;
    uint32_t value = b;
    if (b >= 0xC0 && b <= 0xDF) { extra = 1; value = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { extra = 2; value = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF7) { extra = 3; value = b & 0x07; }
    // The last continuation byte, at i + extra, must still lie inside the text.
    bool ok = extra > 0 && extra < n - i;
    for (size_t k = 1; ok && k <= extra; ++k) {
      // Bytes C3 A9 start with value 3 and give 3 * 64 + 41 = 233, which is U+00E9.
      if ((p[i + k] & 0xC0) != 0x80) ok = false; else value = (value << 6) | (p[i + k] & 0x3F);
    }
    if (offsets) offsets->push_back(i);
    if (extra > 0 && ok) {
      out.push_back(value);
      i += 1 + extra;
    } else {
      // Only the lead byte is used up, so the bytes after it are decoded afresh and none is lost.
      out.push_back(b);
      ++i;
    }
  }
  // Lets an exclusive end index equal to the number of code points be turned into a byte offset
  // too.
  if (offsets) offsets->push_back(n);
}

namespace {

// Index just past a class that begins at i ("[" at i), or n when it does not close.
size_t SkipClass(const std::vector<uint32_t>& cps, size_t i, size_t n) {
  // Follows ParseClass: after "[" and an optional "^", a "]" is a member and does not close the
  // class.
  ++i;
  if (i < n && cps[i] == '^') ++i;
  if (i < n && cps[i] == ']') ++i;
  while (i < n && cps[i] != ']') i += cps[i] == '\\' ? 2 : 1;
  return i < n ? i + 1 : n;
}

// Index just past the group that begins at i ("(" at i).
size_t SkipGroup(const std::vector<uint32_t>& cps, size_t i, size_t n) {
  // Escapes and classes are stepped over whole, because a parenthesis inside them does not open or
  // close a group.
  int depth = 0;
  while (i < n) {
    uint32_t c = cps[i];
    if (c == '\\') {
      i += 2;
      continue;
    }
    if (c == '[') {
      i = SkipClass(cps, i, n);
      continue;
    }
    ++i;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) return i;
  }
  return n;
}

// The longest run of code points that every match holds, read from the top-level sequence of
// cps[begin, count); empty when there is an alternation at the top level.
std::vector<uint32_t> RequiredLiteral(const std::vector<uint32_t>& cps, size_t begin, size_t count) {
  std::vector<uint32_t> best, run;
  // Ends the current run and keeps it if it is longer than the best; on a tie the earlier one
  // stays.
  auto close = [&]() {
    if (run.size() > best.size()) best = run;
    run.clear();
  };
  size_t i = begin;
  while (i < count) {
    uint32_t c = cps[i];
    bool literal = false;
    uint32_t value = c;
    // Matches of different alternatives need not share any text.
    if (c == '|') return {};
    if (c == '(') {
      i = SkipGroup(cps, i, count);
    } else if (c == '[') {
      i = SkipClass(cps, i, count);
    } else if (c == '\\' && i + 1 < count) {
      uint32_t x = cps[i + 1];
      uint32_t lx = x >= 'A' && x <= 'Z' ? x + 32 : x;  // escapes ignore case, as the compiler reads them
      i += 2;
      if (lx == 'n') value = 10, literal = true;
      else if (lx == 'r') value = 13, literal = true;
      else if (lx == 't') value = 9, literal = true;
      else if (lx != 'd' && lx != 'w' && lx != 's') value = x, literal = true;
    } else if (c == '.' || c == ')') {
      ++i;
    } else {
      // "*", "+" and "?" where an atom is expected are characters too.
      literal = true;
      ++i;
    }
    bool optional = false, repeated = false;
    while (i < count && (cps[i] == '*' || cps[i] == '+' || cps[i] == '?')) {
      if (cps[i] == '+') repeated = true;
      else optional = true;
      ++i;
    }
    // An optional character may be absent, so it breaks the run: "ab?cd" yields "cd".
    if (!literal || optional) {
      close();
      continue;
    }
    run.push_back(value);
    // What follows a repeated character need not touch its first copy, so the run ends with it:
    // "ab+c" yields "ab".
    if (repeated) close();
  }
  close();
  return best;
}

}  // namespace

void CompilePattern(const std::string& text, CompiledPattern& pattern) {
  bool special = false;
  for (unsigned char b : text) special = special || IsSpecialByte(b);
  // No automaton is built and start stays -1, so the matchers that need one turn the pattern down;
  // it has to be matched by `literal`.
  if (!special) {
    pattern.isLiteral = 1;
    pattern.literal = text;
    return;
  }
  PatternParser parser;
  parser.pattern = &pattern;
  DecodeUtf8(text, parser.cps, nullptr);
  CountWork(1 + parser.cps.size());  // each pass over the code points is linear, states capped
  size_t n = parser.cps.size();
  size_t begin = 0;
  if (n > 0 && parser.cps[0] == '^') {
    pattern.anchorStart = 1;
    begin = 1;
  }
  parser.count = n;
  // A "$" right after a backslash is left to the parser as an escaped character.
  if (n > 0 && parser.cps[n - 1] == '$' && (n == 1 || parser.cps[n - 2] != '\\') && n - 1 >= begin) {
    pattern.anchorEnd = 1;
    parser.count = n - 1;
  }
  // Nothing but anchors: "^$" has begin 1 and count 1. The accept state is then the start, which
  // matches without consuming.
  if (parser.count <= begin) {
    pattern.start = pattern.AddState(2);
    return;
  }
  parser.pos = begin;
  PatternFragment f = parser.ParseAlternation();
  // Parsing also stops at a ")" that no group opened: "a)b" ends at position 1 of 3 and is an
  // error.
  if (pattern.error || parser.pos != parser.count) {
    pattern.error = 1;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    if (pattern.tooLarge) std::vector<PatternState>().swap(pattern.states);
    return;
  }
  int32_t accept = pattern.AddState(2);
  Patch(pattern, f.exits, accept);
  pattern.start = f.start;
  pattern.required = RequiredLiteral(parser.cps, begin, parser.count);
}
