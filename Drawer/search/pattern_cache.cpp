/*
 * Keeps eight compiled patterns per thread and compiles a new one in place of the least recently
 * used.
 */
#include "Drawer/search/pattern.h"

namespace {

struct PatternSlot {
  std::string key;
  CompiledPattern pattern;
  uint32_t tick = 0;
};

struct PatternCache {
  uint32_t counter = 0;
  uint32_t misses = 0;
  PatternSlot slots[8];
};

thread_local PatternCache tCache;

}  // namespace

const CompiledPattern& GetCompiledPattern(const std::string& keyword) {
  PatternCache& cache = tCache;
  for (PatternSlot& slot : cache.slots) {
    if (slot.key == keyword) {
      slot.tick = ++cache.counter;
      return slot.pattern;
    }
  }
  // Slots not yet used have tick 0 and so go first; among equals the lowest index wins.
  size_t victim = 0;
  for (size_t i = 1; i < 8; ++i) {
    if (cache.slots[i].tick < cache.slots[victim].tick) victim = i;
  }
  ++cache.misses;
  PatternSlot& slot = cache.slots[victim];
  slot.key = keyword;
  // A fresh object also drops the deterministic states built for the old pattern.
  slot.pattern = CompiledPattern();
  CompilePattern(keyword.size() > 3 ? keyword.substr(3) : std::string(), slot.pattern);
  slot.tick = ++cache.counter;
  return slot.pattern;
}

uint32_t PatternCacheMisses() { return tCache.misses; }
