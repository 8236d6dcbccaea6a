// Steps of work done by this thread's readers and matchers: each main loop adds the turns it made
// (once per turn, or in one sum when it ends). The fuzz targets hold the count to a fixed amount per
// input byte, and tests check what an input may cost by it, not by a clock.
#pragma once
#include <cstdint>

extern thread_local uint64_t WorkSteps;

inline void CountWork(uint64_t steps) { WorkSteps += steps; }
