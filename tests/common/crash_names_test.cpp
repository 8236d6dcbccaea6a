#include "common/crash_names.h"

#include <gtest/gtest.h>

TEST(CrashNames, DumpFileName) {
  EXPECT_EQ(CrashDumpFileName(L"C:\\c", L"bar", 2026, 2, 14, 9, 30, 5), L"C:\\c\\Orvella-bar-20260214-093005.dmp");
}

TEST(CrashNames, TagFromFileName) {
  EXPECT_EQ(CrashTagFromFileName(L"Orvella-setup-20260214-093005.dmp"), L"setup");
  EXPECT_EQ(CrashTagFromFileName(L"crash.dmp"), L"unknown");
  EXPECT_EQ(CrashTagFromFileName(L"one-dash.dmp"), L"unknown");
  EXPECT_EQ(CrashTagFromFileName(L"a--b.dmp"), L"");
}

TEST(CrashNames, UploadAddressEncodesTheTag) {
  EXPECT_EQ(CrashUploadAddress(L"https://h/c", L"bar"), L"https://h/c?tag=bar&ver=1.8.0");
  EXPECT_EQ(CrashUploadAddress(L"https://h/c?k=1", L"a b&c=d"), L"https://h/c?k=1?tag=a%20b%26c%3Dd&ver=1.8.0");
  EXPECT_EQ(PercentEncode(L"\u00e9~._-"), L"%C3%A9~._-");
}

TEST(CrashNames, LoopbackHosts) {
  const wchar_t* loopback[] = {L"127.0.0.1", L"127.1.2.3", L"localhost", L"LocalHost", L"::1", L"[::1]"};
  const wchar_t* other[] = {L"128.0.0.1", L"127.0.0.1.evil.com", L"127.0.0", L"127.0.0.256", L"localhost.com",
                            L"", L"1127.0.0.1", L"example.com"};
  for (const wchar_t* h : loopback) EXPECT_TRUE(IsLoopbackHost(h)) << h;
  for (const wchar_t* h : other) EXPECT_FALSE(IsLoopbackHost(h)) << h;
}

TEST(CrashNames, PruningLeavesTheTenNewest) {
  // Eleven old dumps and a new one: the two oldest go.
  std::vector<DumpFileEntry> dumps;
  for (int i = 0; i < 11; ++i) dumps.push_back({L"old" + std::to_wstring(i), 100u + static_cast<uint64_t>(i)});
  dumps.push_back({L"new", 1000});
  std::vector<std::wstring> gone = DumpsToPrune(dumps, 10, 64);
  EXPECT_EQ(gone, (std::vector<std::wstring>{L"old0", L"old1"}));

  // Equal times: the first listed goes; the deletions are bounded.
  std::vector<DumpFileEntry> same = {{L"a", 5}, {L"b", 5}, {L"c", 5}};
  EXPECT_EQ(DumpsToPrune(same, 2, 64), std::vector<std::wstring>{L"a"});
  std::vector<DumpFileEntry> many(100, DumpFileEntry{L"x", 1});
  EXPECT_EQ(DumpsToPrune(many, 10, 64).size(), 64u);
  EXPECT_TRUE(DumpsToPrune(same, 10, 64).empty());
}
