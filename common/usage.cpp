/*
 * Keeps usage counts in memory as a stored total plus a pending part, and writes them to the
 * current user's registry in batches, on a flush, or at once for the peak. The stored totals must
 * be loaded before anything is written, since each write replaces the whole value with total plus
 * pending. Nothing here locks, so all calls must come from one thread.
 */
#include "common/usage.h"

#include <windows.h>

#include <cstdlib>

#include "common/settings_registry.h"

namespace {

// Indexed by UsageCounter, so the order must match that enum; swapping two names would mix up
// stored counts.
const wchar_t* const kValueNames[kUsageCounterCount] = {L"StatSwitch", L"StatPeek", L"StatSearch", L"StatMaxWin",
                                                         L"StatOpen",   L"StatDrawer", L"StatFold"};
const uint64_t kBatch = 50;

struct UsageEntry {
  uint64_t total = 0;
  uint64_t pending = 0;
};

UsageEntry Counters[kUsageCounterCount];
bool Loaded = false;
bool ExitFlushRegistered = false;

bool ReadStored(int counter, uint64_t* value) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  uint64_t data = 0;
  DWORD type = 0, size = sizeof(data);
  LONG result = RegQueryValueExW(key, kValueNames[counter], nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  // A value of another type or size counts as missing, which leaves the total as it was.
  if (result != ERROR_SUCCESS || type != REG_QWORD || size != sizeof(data)) return false;
  *value = data;
  return true;
}

bool WriteStored(int counter, uint64_t value) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG result = RegSetValueExW(key, kValueNames[counter], 0, REG_QWORD, reinterpret_cast<const BYTE*>(&value),
                               sizeof(value));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

void LoadTotals() {
  Loaded = true;
  for (int i = 0; i < kUsageCounterCount; ++i) {
    uint64_t stored = 0;
    if (ReadStored(i, &stored)) Counters[i].total = stored;
  }
}

void WritePending() {
  for (int i = 0; i < kUsageCounterCount; ++i) {
    if (Counters[i].pending == 0) continue;
    // A failed write keeps the counts pending for the next attempt. With total 100 and pending 50,
    // 150 is stored, then total becomes 150 and pending 0.
    if (!WriteStored(i, Counters[i].total + Counters[i].pending)) continue;
    Counters[i].total += Counters[i].pending;
    Counters[i].pending = 0;
  }
}

void FlushAtExit() { FlushUsageCounters(); }

}  // namespace

void AddUsage(int counter, uint64_t n) {
  if (counter < 0 || counter >= kUsageCounterCount || n == 0) return;
  if (!Loaded) LoadTotals();
  if (!ExitFlushRegistered) {
    ExitFlushRegistered = true;
    atexit(FlushAtExit);
  }
  Counters[counter].pending += n;
  if (Counters[counter].pending < kBatch) return;
  WritePending();
}

void RaiseUsagePeak(uint64_t windows) {
  if (!Loaded) LoadTotals();
  if (windows <= Counters[UsageMaxWin].total) return;
  Counters[UsageMaxWin].total = windows;
  Counters[UsageMaxWin].pending = 0;
  WriteStored(UsageMaxWin, windows);
}

void FlushUsageCounters() {
  if (Loaded) WritePending();
}

void ReloadUsageCounters() {
  // Pending counts go out first so the comparison below sees them. If nothing was loaded yet, the
  // totals are 0 and the loop serves as the first load.
  if (Loaded) WritePending();
  Loaded = true;
  for (int i = 0; i < kUsageCounterCount; ++i) {
    uint64_t stored = 0;
    if (ReadStored(i, &stored) && stored > Counters[i].total) Counters[i].total = stored;
  }
}

void EnsureUsageLoaded() {
  if (!Loaded) LoadTotals();
}

uint64_t UsageCount(int counter) {
  if (counter < 0 || counter >= kUsageCounterCount) return 0;
  return Counters[counter].total + Counters[counter].pending;
}
