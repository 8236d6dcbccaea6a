// The crash filter allocates nothing on the crashing thread: its paths are prepared when it is installed.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "common/crash_dumps.h"
#include "tests/support/win_process.h"

namespace {
// Kept per thread, so that allocations made meanwhile by other threads do not count against the
// filter.
thread_local bool Counting = false;
thread_local int Allocations = 0;
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Replaces the global operator for the whole program. A request for 0 bytes still has to return a
// usable pointer, hence the 1; the operators below release with free to match malloc.
void* operator new(size_t size) {
  if (Counting) ++Allocations;
  void* p = malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace {

TEST(CrashFilter, WritesADumpWithoutAllocating) {
  InstallCrashDumpFilter(L"bar");
  std::wstring folder = CrashFolder();
  // No real fault is raised: a made-up record and this thread's own captured registers serve as
  // the exception.
  EXCEPTION_RECORD record = {};
  record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  CONTEXT context = {};
  RtlCaptureContext(&context);
  EXCEPTION_POINTERS pointers = {&record, &context};

  // Counting covers the call alone, because the test's own strings and checks allocate too.
  Counting = true;
  LONG result = WriteCrashDump(&pointers);
  Counting = false;
  EXPECT_EQ(result, EXCEPTION_EXECUTE_HANDLER);
  EXPECT_EQ(Allocations, 0);

  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\Orvella-bar-*.dmp").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  FindClose(find);
  std::wstring dump = folder + L"\\" + found.cFileName;
  EXPECT_EQ(testsupport::ReadBytes(dump).substr(0, 4), "MDMP");
  DeleteFileW(dump.c_str());
}

}  // namespace
