// GDI+ for the whole test program: started before the first test, shut down after the last, with
// `beforeShutdown` run first to free what still holds GDI+ objects.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include "common/gdiplus_include.h"

namespace testsupport {

class GdiplusEnvironment : public ::testing::Environment {
 public:
  explicit GdiplusEnvironment(void (*afterStartup)() = nullptr, void (*beforeShutdown)() = nullptr)
      : afterStartup_(afterStartup), beforeShutdown_(beforeShutdown) {}
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    if (afterStartup_) afterStartup_();
  }
  void TearDown() override {
    if (beforeShutdown_) beforeShutdown_();
    Gdiplus::GdiplusShutdown(token_);
  }

 private:
  void (*afterStartup_)();
  void (*beforeShutdown_)();
  ULONG_PTR token_ = 0;
};

}  // namespace testsupport
