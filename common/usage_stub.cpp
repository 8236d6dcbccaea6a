#include "common/usage.h"

// Stand-in until the usage counters land: nothing is counted.
void AddUsage(int, uint64_t) {}
void RaiseUsagePeak(uint64_t) {}
