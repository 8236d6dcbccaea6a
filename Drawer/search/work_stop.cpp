/*
 * Keeps a watched counter and its expected value per thread, so one thread's watch cannot stop
 * another's work.
 */
#include "Drawer/search/work_stop.h"

namespace {

thread_local const std::atomic<uint64_t>* Watched = nullptr;
thread_local uint64_t Mine = 0;

}  // namespace

void WatchWorkGeneration(const std::atomic<uint64_t>* current, uint64_t mine) {
  Watched = current;
  Mine = mine;
}

bool WorkStopped() { return Watched && Watched->load(std::memory_order_relaxed) != Mine; }
