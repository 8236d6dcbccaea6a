// The "--shot" command line and the BMP header.
#include "tabsbar/shot_args.h"

#include <gtest/gtest.h>

namespace {

// A last word of x and a number is the scale, and a bad one (x0, x-4, a bare x) still leaves the
// path but counts as 1. In "C:\my xmas.bmp" the x starts no scale word, so it stays in the path.
// Only the first --shot is a switch; a second one belongs to the path.
TEST(ShotArgs, PathAndScale) {
  struct Case {
    const wchar_t* line;
    const wchar_t* path;
    int scale;
  } cases[] = {
      {L"--shot out.bmp", L"out.bmp", 1},
      {L"--shot out.bmp x2", L"out.bmp", 2},
      {L"--shot \"C:\\a b\\out.bmp\" x2", L"C:\\a b\\out.bmp", 2},
      {L"--shot \"C:\\a b\\out.bmp\"", L"C:\\a b\\out.bmp", 1},
      {L"--shot C:\\my xmas.bmp", L"C:\\my xmas.bmp", 1},
      {L"--shot C:\\my xmas.bmp x3", L"C:\\my xmas.bmp", 3},
      {L"--shot out.bmp x0", L"out.bmp", 1},
      {L"--shot out.bmp x-4", L"out.bmp", 1},
      {L"--shot out.bmp x", L"out.bmp", 1},
      {L"--shot out.bmp x  ", L"out.bmp", 1},
      {L"--shot \"C:\\a b\\out.bmp\" x", L"C:\\a b\\out.bmp", 1},
      {L"--shot out.bmp x-", L"out.bmp", 1},
      {L"--shot out.bmp x99999999999999999999", L"out.bmp", kMaxShotScale},
      {L"--shot \t out.bmp x2  ", L"out.bmp", 2},
      {L"--shot \" \"", L"", 1},
      {L"--shot", L"", 1},
      {L"-x --shot a.bmp --shot b.bmp", L"a.bmp --shot b.bmp", 1},
  };
  for (const Case& c : cases) {
    ShotArgs a = ParseShotArgs(c.line);
    EXPECT_EQ(a.path, c.path) << testing::PrintToString(std::wstring(c.line));
    EXPECT_EQ(a.scale, c.scale);
  }
  EXPECT_TRUE(HasShotSwitch(L"a --shot"));
  EXPECT_FALSE(HasShotSwitch(L"--sho"));
}

TEST(ShotArgs, PathIsCutAt259Characters) {
  std::wstring line = L"--shot " + std::wstring(300, L'a');
  EXPECT_EQ(ParseShotArgs(line).path.size(), 259u);
}

TEST(ShotArgs, BmpHeaderFields) {
  std::vector<uint8_t> h = BmpHeader(3, 2);
  ASSERT_EQ(h.size(), 54u);
  // The top byte is cast before the shift, since 0x80 or more shifted by 24 would not fit an int;
  // the cast also makes the whole result unsigned.
  auto le32 = [&](int at) { return h[at] | h[at + 1] << 8 | h[at + 2] << 16 | static_cast<uint32_t>(h[at + 3]) << 24; };
  EXPECT_EQ(h[0], 'B');
  EXPECT_EQ(h[1], 'M');
  // Four bytes per pixel: 3 * 2 * 4 = 24 bytes of pixels plus the 54-byte header give 78.
  EXPECT_EQ(le32(2), 3u * 2 * 4 + 54);
  EXPECT_EQ(le32(10), 54u);
  EXPECT_EQ(le32(14), 40u);
  EXPECT_EQ(le32(18), 3u);
  // A negative height marks a BMP whose rows run from top to bottom.
  EXPECT_EQ(static_cast<int32_t>(le32(22)), -2);
  EXPECT_EQ(h[26], 1);
  EXPECT_EQ(h[28], 32);
  EXPECT_EQ(le32(30), 0u);
  EXPECT_EQ(le32(34), 24u);
  EXPECT_TRUE(BmpHeader(0, 5).empty());
  // 60000 * 60000 * 4 is 14.4 billion bytes, more than the 32-bit size field holds, so no header
  // is made.
  EXPECT_TRUE(BmpHeader(60000, 60000).empty());
}

}  // namespace
