/*
 * Checks how a dump's file name becomes an upload address, and which hosts count as loopback.
 */
#include "common/crash_names.h"

#include <gtest/gtest.h>

TEST(CrashNames, TagFromFileName) {
  EXPECT_EQ(CrashTagFromFileName(L"Orvella-setup-20260214-093005.dmp"), L"setup");
  EXPECT_EQ(CrashTagFromFileName(L"crash.dmp"), L"unknown");
  EXPECT_EQ(CrashTagFromFileName(L"one-dash.dmp"), L"unknown");
  // The tag is the text between the first two dashes. With fewer than two it is unknown; here
  // nothing lies between them, so it is empty.
  EXPECT_EQ(CrashTagFromFileName(L"a--b.dmp"), L"");
}

TEST(CrashNames, UploadAddressEncodesTheTag) {
  EXPECT_EQ(CrashUploadAddress(L"https://h/c", L"bar"), L"https://h/c?tag=bar&ver=1.8.0");
  EXPECT_EQ(CrashUploadAddress(L"https://h/c?k=1", L"a b&c=d"), L"https://h/c?k=1?tag=a%20b%26c%3Dd&ver=1.8.0");
  // U+00E9 is encoded as its two UTF-8 bytes, C3 and A9.
  EXPECT_EQ(PercentEncode(L"\u00e9~._-"), L"%C3%A9~._-");
}

TEST(CrashNames, LoopbackHosts) {
  const wchar_t* loopback[] = {L"127.0.0.1", L"127.1.2.3", L"localhost", L"LocalHost", L"::1", L"[::1]"};
  const wchar_t* other[] = {L"128.0.0.1", L"127.0.0.1.evil.com", L"127.0.0", L"127.0.0.256", L"localhost.com",
                            L"", L"1127.0.0.1", L"example.com"};
  for (const wchar_t* h : loopback) EXPECT_TRUE(IsLoopbackHost(h)) << h;
  for (const wchar_t* h : other) EXPECT_FALSE(IsLoopbackHost(h)) << h;
}
