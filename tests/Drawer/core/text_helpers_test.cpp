/*
 * Pins down the edge behaviour of small, independent text functions: size formatting, slash
 * conversion, replacement, path joining, trimming and case folding. Most return a new string,
 * while ReplaceAll and AsciiLowerInPlace change their argument, so those tests compare the
 * variable afterwards. The tests share no state and can run in any order.
 */
#include "Drawer/core/text_helpers.h"

#include <gtest/gtest.h>

namespace {

// Cutting instead of rounding keeps 1048575 at 1023.9 KB; rounding would show 1024.0 KB. GB is the
// largest unit, so 5 << 40 gives 5120.0 GB.
TEST(TextHelpers, FormatByteSizeTruncatesToOneDecimal) {
  struct Case {
    uint64_t n;
    const wchar_t* text;
  } cases[] = {
      {0, L"0 B"},           {1023, L"1023 B"},          {1024, L"1.0 KB"},          {1500, L"1.4 KB"},
      {1048575, L"1023.9 KB"}, {1048576, L"1.0 MB"},     {1073741823, L"1023.9 MB"}, {1073741824, L"1.0 GB"},
      {5ull << 40, L"5120.0 GB"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatByteSize(c.n), c.text) << c.n;
}

TEST(TextHelpers, SlashConversions) {
  EXPECT_EQ(ToBackslashesNoTrailing(L"C:/a/b//"), L"C:\\a\\b");
  EXPECT_EQ(ToBackslashesNoTrailing(L"/"), L"\\");
  EXPECT_EQ(ToBackslashesNoTrailing(L"C:\\"), L"C:");
}

TEST(TextHelpers, ReplaceAllDoesNotRescanItsReplacement) {
  std::wstring s = L"a.b.c";
  ReplaceAll(s, L".", L"..");
  EXPECT_EQ(s, L"a..b..c");
  std::wstring t = L"xxx";
  // The scan takes the first two characters and goes on behind them, leaving one x.
  ReplaceAll(t, L"xx", L"y");
  EXPECT_EQ(t, L"yx");
}

TEST(TextHelpers, JoinPathSegmentsClampsTheRange) {
  std::vector<std::wstring> parts = {L"C:", L"Users", L"me"};
  EXPECT_EQ(JoinPathSegments(parts, 0, 3), L"C:\\Users\\me");
  EXPECT_EQ(JoinPathSegments(parts, 1, 99), L"Users\\me");
  EXPECT_EQ(JoinPathSegments(parts, 2, 2), L"");
  EXPECT_EQ(JoinPathSegments(parts, 3, 1), L"");
}

TEST(TextHelpers, TrimAndCase) {
  EXPECT_EQ(TrimWhitespace(L"\u3000 \t name \r\n"), L"name");
  EXPECT_EQ(TrimWhitespace(L"   "), L"");
  std::string bytes = "AbZ\xC4\x80";
  AsciiLowerInPlace(bytes);
  EXPECT_EQ(bytes, "abz\xC4\x80");
  EXPECT_EQ(WideCompareNoCase(L"Report.DOCX", L"report.docx"), 0);
  EXPECT_NE(WideCompareNoCase(L"\u00C9", L"\u00E9"), 0);  // only A-Z fold, as in the C locale
  EXPECT_TRUE(WideLessNoCase(L"apple", L"Banana"));
  EXPECT_FALSE(WideLessNoCase(L"b", L"B"));
}

}  // namespace
