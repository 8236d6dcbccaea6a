// Local usage counters of the tools, kept under "Software\Orvella" as REG_QWORD values.
#pragma once
#include <cstdint>

enum UsageCounter { UsageSwitch = 0, UsagePeek, UsageSearch, UsageMaxWin, UsageOpen, UsageDrawer, UsageFold };

const int kUsageCounterCount = 7;

// Adds n to a counter; every 50 pending counts of one counter write all of them. Main thread.
void AddUsage(int counter, uint64_t n);
// Raises the stored peak StatMaxWin to `windows` when it is larger, written at once.
void RaiseUsagePeak(uint64_t windows);
// Writes every pending count (also run at normal exit once AddUsage ran).
void FlushUsageCounters();
// Writes pending counts, then takes any larger stored total.
void ReloadUsageCounters();
// Loads the stored totals on first use, without registering the exit flush.
void EnsureUsageLoaded();
// The count shown for a counter: total plus pending.
uint64_t UsageCount(int counter);
