// Local usage counters of the tools.
#pragma once
#include <cstdint>

enum UsageCounter { UsageSwitch = 0, UsagePeek, UsageSearch, UsageMaxWin, UsageOpen, UsageDrawer, UsageFold };

void AddUsage(int counter, uint64_t n);
// Raises the stored peak StatMaxWin to `windows` when it is larger.
void RaiseUsagePeak(uint64_t windows);
