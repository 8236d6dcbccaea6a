// Held by a fuzz target's test function for one input: when the readers counted more steps than a
// fixed amount per input byte, the unit is reported as a crash with a clear message, so a loop that
// does work no input should be able to ask for is found like any other fault.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/work_count.h"

const uint64_t kFuzzStepsPerByte = 256;
const uint64_t kFuzzStepsBase = 1u << 22;

struct FuzzWorkBudget {
  uint64_t start = WorkSteps;
  size_t bytes;
  explicit FuzzWorkBudget(size_t size) : bytes(size) {}
  ~FuzzWorkBudget() {
    const uint64_t spent = WorkSteps - start;
    if (spent <= kFuzzStepsPerByte * bytes + kFuzzStepsBase) return;
    std::fprintf(stderr, "ERROR: work budget: %llu steps for %zu input bytes (at most %llu per byte + %llu)\n",
                 static_cast<unsigned long long>(spent), bytes, static_cast<unsigned long long>(kFuzzStepsPerByte),
                 static_cast<unsigned long long>(kFuzzStepsBase));
    std::abort();
  }
  FuzzWorkBudget(const FuzzWorkBudget&) = delete;
  FuzzWorkBudget& operator=(const FuzzWorkBudget&) = delete;
};
