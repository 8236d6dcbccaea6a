// Stopping work nobody waits for: a thread watches a generation counter, and the readers it runs ask
// WorkStopped() between bounded steps (parts, members, inflate chunks) and give up when it says so.
#pragma once
#include <atomic>
#include <cstdint>

// From now on this thread's work is stopped once *current differs from mine; null: never stopped.
void WatchWorkGeneration(const std::atomic<uint64_t>* current, uint64_t mine);
// True when the watched generation moved on. Cheap: one atomic load.
bool WorkStopped();

// Watches for the lifetime of the scope.
struct WorkGenerationWatch {
  WorkGenerationWatch(const std::atomic<uint64_t>* current, uint64_t mine) { WatchWorkGeneration(current, mine); }
  ~WorkGenerationWatch() { WatchWorkGeneration(nullptr, 0); }
  WorkGenerationWatch(const WorkGenerationWatch&) = delete;
  WorkGenerationWatch& operator=(const WorkGenerationWatch&) = delete;
};
