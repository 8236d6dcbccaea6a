// The usage counters in the test prefix's registry: batches of 50, type checks, reload and the exit flush.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/usage.h"
#include "tests/support/test_registry.h"
#include "tests/support/win_process.h"

using namespace testsupport;

namespace {

// The stored value and its type (REG_NONE when there is none).
uint64_t Stored(const wchar_t* name, DWORD* type = nullptr) {
  RegValue v = ReadRawValue(name);
  uint64_t value = 0;
  if (v.bytes.size() > sizeof(value)) v = RegValue();
  std::memcpy(&value, v.bytes.data(), v.bytes.size());
  if (type) *type = v.type;
  return value;
}

// Run by the exit-flush test in a child process of this program.
TEST(UsageChild, CountsAndExits) {
  if (!GetEnvironmentVariableW(L"USAGE_CHILD", nullptr, 0)) GTEST_SKIP() << "child only";
  AddUsage(UsageFold, 5);
}

TEST(Usage, BatchesOfFiftyAndTheExitFlush) {
  for (const wchar_t* name : {L"StatSearch", L"StatOpen", L"StatFold", L"StatPeek"}) {
    DeleteValue(name);
  }
  SetQword(L"StatSearch", 1000);
  SetDword(L"StatOpen", 7);

  AddUsage(7, 1);  // no such counter
  AddUsage(UsageSearch, 0);
  AddUsage(UsageOpen, 3);  // a DWORD value reads as absent
  EXPECT_EQ(UsageCount(UsageOpen), 3u);
  for (int i = 0; i < 48; ++i) AddUsage(UsageSearch, 1);
  EXPECT_EQ(Stored(L"StatSearch"), 1000u);
  AddUsage(UsageSearch, 1);  // 49 pending: still nothing written
  EXPECT_EQ(Stored(L"StatSearch"), 1000u);
  DWORD type = 0;
  EXPECT_EQ(Stored(L"StatOpen", &type), 7u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  AddUsage(UsageSearch, 1);  // the 50th writes every pending counter
  EXPECT_EQ(Stored(L"StatSearch"), 1050u);
  EXPECT_EQ(Stored(L"StatOpen", &type), 3u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_QWORD));
  EXPECT_EQ(UsageCount(UsageSearch), 1050u);

  // Reload takes a larger stored total (another tool or run) and never lowers one.
  SetQword(L"StatPeek", 40);
  SetQword(L"StatSearch", 10);
  ReloadUsageCounters();
  EXPECT_EQ(UsageCount(UsageSearch), 1050u);
  EXPECT_EQ(UsageCount(UsagePeek), 40u);

  // Peaks are stored at once, only when larger.
  SetQword(L"StatMaxWin", 9);
  ReloadUsageCounters();
  RaiseUsagePeak(4);
  EXPECT_EQ(Stored(L"StatMaxWin"), 9u);
  RaiseUsagePeak(12);
  EXPECT_EQ(Stored(L"StatMaxWin"), 12u);

  // Fewer than 50 counts are written when the process ends normally.
  SetQword(L"StatFold", 100);
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableW(L"USAGE_CHILD", L"1");
  EXPECT_EQ(RunToExit(self, L"--gtest_filter=UsageChild.*", 60000), 0u);
  SetEnvironmentVariableW(L"USAGE_CHILD", nullptr);
  EXPECT_EQ(Stored(L"StatFold"), 105u);
}

}  // namespace
