#include "Drawer/search/pattern.h"

#include "common/work_count.h"

namespace {

struct PatternWork {
  int depth = 0;
  uint64_t taken = 0;
  uint64_t budget = 0;
  uint64_t units = 0;
  bool gaveUp = false;
};

thread_local PatternWork tWork;

}  // namespace

PatternWorkScope::PatternWorkScope(size_t units) {
  PatternWork& w = tWork;
  if (w.depth++ > 0) return;
  w.taken = 0;
  w.gaveUp = false;
  w.units = units;
  w.budget = kPatternStepsBase + kPatternStepsPerUnit * static_cast<uint64_t>(units);
}

// The outermost search counts the steps it spent and one per unit its deterministic walks read.
PatternWorkScope::~PatternWorkScope() {
  PatternWork& w = tWork;
  if (--w.depth == 0) CountWork(w.taken + w.units);
}

bool SpendPatternSteps(uint64_t steps) {
  PatternWork& w = tWork;
  if (w.depth == 0) return true;  // outside any search: nothing to bound
  if (w.gaveUp) return false;
  w.taken += steps;
  if (w.taken > w.budget) w.gaveUp = true;
  return !w.gaveUp;
}

uint64_t PatternStepsTaken() { return tWork.taken; }
bool PatternWorkGaveUp() { return tWork.gaveUp; }

namespace {

struct PatternThread {
  int32_t state;
  size_t start;
};

// Scratch of one search: per state the generation that last added it and its slot in that list.
struct PatternVm {
  const CompiledPattern* pattern = nullptr;
  std::vector<int64_t> mark;
  std::vector<size_t> slot;
  int64_t generation = 1;
  std::vector<PatternThread> stack;

  void AddThread(std::vector<PatternThread>& list, int32_t state, size_t start) {
    stack.clear();
    stack.push_back({state, start});
    while (!stack.empty()) {
      PatternThread t = stack.back();
      stack.pop_back();
      if (t.state < 0) continue;
      size_t s = static_cast<size_t>(t.state);
      if (mark[s] != generation) {
        mark[s] = generation;
        slot[s] = list.size();
        list.push_back(t);
        const PatternState& ps = pattern->states[s];
        if (ps.kind == 1) {
          stack.push_back({ps.out1, t.start});
          stack.push_back({ps.out2, t.start});
        }
      } else if (t.start < list[slot[s]].start) {
        list[slot[s]].start = t.start;
      }
    }
  }
};

}  // namespace

bool CompiledPattern::SearchAutomaton(const std::vector<uint32_t>& cps, size_t& outStart, size_t& outEnd,
                                      size_t from) const {
  size_t n = cps.size();
  if (error || start < 0 || static_cast<size_t>(start) >= states.size() || from > n) return false;
  if (anchorStart && from != 0) return false;
  PatternWorkScope work(n - from);
  int32_t accept = -1;
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].kind == 2) accept = static_cast<int32_t>(i);
  }
  PatternVm vm;
  vm.pattern = this;
  vm.mark.assign(states.size(), -1);
  vm.slot.assign(states.size(), 0);
  std::vector<PatternThread> current, next;
  current.reserve(states.size());
  next.reserve(states.size());
  vm.AddThread(current, start, from);
  for (size_t p = from;; ++p) {
    if (accept >= 0 && vm.mark[accept] == vm.generation && (!anchorEnd || p == n)) {
      outStart = current[vm.slot[accept]].start;
      outEnd = p;
      return true;
    }
    if (p == n) return false;
    // The start closure joins the list under the generation that built it, so threads already
    // there keep their earlier start.
    if (!anchorStart) vm.AddThread(current, start, p);
    ++vm.generation;
    next.clear();
    uint32_t c = cps[p];
    uint64_t steps = current.size();
    for (const PatternThread& t : current) steps += states[static_cast<size_t>(t.state)].ranges.size();
    if (!SpendPatternSteps(steps)) return false;
    for (const PatternThread& t : current) {
      const PatternState& s = states[static_cast<size_t>(t.state)];
      if (s.kind != 0 || !PatternStatePasses(s, c)) continue;
      if (s.out1 >= 0) vm.AddThread(next, s.out1, t.start);
    }
    if (next.empty() && anchorStart) return false;
    current.swap(next);
  }
}

bool CompiledPattern::Search(const std::vector<uint32_t>& cps, size_t& outStart, size_t& outEnd, size_t from) const {
  // The deterministic states find whether and where the first match ends; the automaton then
  // finds its start, stopping at that end.
  PatternWorkScope work(from < cps.size() ? cps.size() - from : 0);
  size_t end = 0;
  if (DfaFindEnd(cps, from, end) == 0) return false;
  return SearchAutomaton(cps, outStart, outEnd, from);
}

bool PatternStatePasses(const PatternState& s, uint32_t c) {
  if (s.any) return c != 10;
  bool matched = false;
  for (const PatternRange& r : s.ranges) {
    if (c >= r.lo && c <= r.hi) {
      matched = true;
      break;
    }
  }
  return matched != (s.negate != 0);
}
