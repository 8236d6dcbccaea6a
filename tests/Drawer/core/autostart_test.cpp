/*
 * Checks that autostart counts as on only while the Run value holds the module path in quotes, in
 * whatever case, and that switching it writes and deletes that value.
 */
#include "Drawer/core/autostart.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_registry.h"

using namespace testsupport;

namespace {

std::wstring ModulePath() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // Built from the returned length, so no terminator or unused buffer gets into the comparison.
  return std::wstring(path, n);
}

TEST(Autostart, MatchesTheQuotedModulePathIgnoringCase) {
  std::wstring path = ModulePath();
  std::wstring upper = path;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  SetRunValue(L"Caskel", L"\"" + upper + L"\"");
  EXPECT_TRUE(IsAutostartEnabled());
  // The right path alone is not enough: without its quotes the value does not count.
  SetRunValue(L"Caskel", path);  // unquoted
  EXPECT_FALSE(IsAutostartEnabled());
}

TEST(Autostart, ToggleWritesTheQuotedFormAndDeletes) {
  ASSERT_EQ(SetAutostart(true), ERROR_SUCCESS);
  EXPECT_EQ(RunValue(L"Caskel"), L"\"" + ModulePath() + L"\"");
  EXPECT_TRUE(IsAutostartEnabled());
  ASSERT_EQ(SetAutostart(false), ERROR_SUCCESS);
  EXPECT_EQ(RunValue(L"Caskel"), L"<none>");
  EXPECT_FALSE(IsAutostartEnabled());
}

}  // namespace
