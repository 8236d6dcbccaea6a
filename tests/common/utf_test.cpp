/*
 * Checks UTF-8, UTF-16 and code page conversions against exact units and bytes.
 */
#include "common/utf.h"

#include <gtest/gtest.h>

namespace {

// Takes code units as numbers, so a case can hold a lone surrogate or an embedded NUL.
std::wstring U16(std::initializer_list<unsigned> units) {
  std::wstring s;
  for (unsigned u : units) s += static_cast<wchar_t>(u);
  return s;
}

TEST(Utf, RoundTripsBmpAndSurrogatePairs) {
  std::wstring text = U16({'a', 0x00E9, 0x6587, 0xD83D, 0xDE00, 0});  // a é 文 😀 NUL
  std::string utf8 = WideToUtf8(text);
  // The characters take 1 + 2 + 3 + 4 = 10 bytes; the NUL is the eleventh and must survive both
  // ways.
  EXPECT_EQ(utf8, std::string("a\xC3\xA9\xE6\x96\x87\xF0\x9F\x98\x80", 10) + std::string(1, '\0'));
  EXPECT_EQ(Utf8ToWide(utf8.data(), utf8.size()), text);
}

TEST(Utf, InvalidInputBecomesReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"\xFF", U16({0xFFFD})},
      {"\xC0\xAF", U16({0xFFFD, 0xFFFD})},  // overlong '/'
      {"\xE6\x96", U16({0xFFFD})},          // truncated
      {"\xED\xA0\x80", U16({0xFFFD})},      // encoded surrogate
      {"a\x80z", U16({'a', 0xFFFD, 'z'})},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes.data(), c.bytes.size()), c.wide) << c.bytes;
  // The high surrogate has no partner, so it becomes U+FFFD (EF BF BD), while the x after it is
  // kept.
  EXPECT_EQ(WideToUtf8(U16({0xD800, 'x'})), "\xEF\xBF\xBDx");
}

TEST(Utf, EmptyAndNullGiveEmpty) {
  EXPECT_TRUE(Utf8ToWide(nullptr, 5).empty());
  EXPECT_TRUE(Utf8ToWide("abc", 0).empty());
  EXPECT_TRUE(CodePageToUtf8("abc", 0, 1252).empty());
}

TEST(Utf, CodePage1252MapsTheHighControlRange) {
  std::string bytes = "\x80\x93\x94\xE9\x81";
  // Code page 1252 assigns no character to 0x81, which comes through as U+0081.
  EXPECT_EQ(Cp1252ToWide(bytes.data(), bytes.size()), U16({0x20AC, 0x201C, 0x201D, 0x00E9, 0x81}));
  EXPECT_EQ(CodePageToUtf8("\xE9t\xE9", 3, 1252), "\xC3\xA9t\xC3\xA9");
}

}  // namespace
