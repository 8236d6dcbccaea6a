#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/ui_strings.h"

namespace {

// Runs twice under Wine: LANG=en_US.UTF-8 expects English, LANG=zh_CN.UTF-8 the Chinese texts as they stand.
bool ExpectChinese() {
  const char* v = std::getenv("EXPECT_CHINESE");
  return v && v[0] == '1';
}

TEST(Localize, FollowsTheUsersUiLanguage) {
  LANGID lang = GetUserDefaultUILanguage();
  EXPECT_EQ(PRIMARYLANGID(lang) == LANG_CHINESE, ExpectChinese()) << std::hex << lang;
  const wchar_t* key = L"全部最小化";
  if (ExpectChinese()) {
    EXPECT_EQ(Localize(key), key);
  } else {
    EXPECT_STREQ(Localize(key), L"Minimize All");
  }
  const wchar_t* other = L"LumvexWindow";
  EXPECT_EQ(Localize(other), other);
}

}  // namespace
