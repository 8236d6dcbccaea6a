// Localize calls per second: a hit, a miss, and the lookup without the language query.
#include <windows.h>

#include <cstdio>

#include "bench/bench_clock.h"
#include "common/ui_strings.h"

namespace {

template <typename F>
double CallsPerSecond(F f) {
  const int n = 1000000;
  volatile const wchar_t* sink = nullptr;
  double start = NowSeconds();
  for (int i = 0; i < n; ++i) sink = f();
  (void)sink;
  return n / (NowSeconds() - start);
}

}  // namespace

int wmain() {
  Localize(L"文档");  // build the table outside the timing
  double hit = CallsPerSecond([] { return Localize(L"全盘文件名搜索 · 正在更新索引 "); });
  double miss = CallsPerSecond([] { return Localize(L"not a key of the table"); });
  double lookup = CallsPerSecond([] { return LocalizeForLanguage(L"全盘文件名搜索 · 正在更新索引 ", 0x0409); });
  wprintf(L"Localize  hit: %.2f M calls/s  miss: %.2f M calls/s  lookup only: %.2f M calls/s\n", hit / 1e6,
          miss / 1e6, lookup / 1e6);
  return 0;
}
