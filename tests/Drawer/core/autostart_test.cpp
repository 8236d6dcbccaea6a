#include "Drawer/core/autostart.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring ModulePath() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, n);
}

void WriteRunValue(const std::wstring& text) {
  RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, L"Caskel", REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::wstring ReadRunValue() {
  wchar_t text[600] = {};
  DWORD size = sizeof(text);
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, L"Caskel", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return text;
}

TEST(Autostart, MatchesTheQuotedModulePathIgnoringCase) {
  std::wstring path = ModulePath();
  std::wstring upper = path;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  WriteRunValue(L"\"" + upper + L"\"");
  EXPECT_TRUE(IsAutostartEnabled());
  WriteRunValue(path);  // unquoted
  EXPECT_FALSE(IsAutostartEnabled());
}

TEST(Autostart, ToggleWritesTheQuotedFormAndDeletes) {
  ASSERT_EQ(SetAutostart(true), ERROR_SUCCESS);
  EXPECT_EQ(ReadRunValue(), L"\"" + ModulePath() + L"\"");
  EXPECT_TRUE(IsAutostartEnabled());
  ASSERT_EQ(SetAutostart(false), ERROR_SUCCESS);
  EXPECT_EQ(ReadRunValue(), L"<none>");
  EXPECT_FALSE(IsAutostartEnabled());
}

}  // namespace
