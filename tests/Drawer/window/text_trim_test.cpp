// Lines cut to a width by the ellipsis modes, with widths of 10 px per character.
#include <gtest/gtest.h>

#include <string>

#include "Drawer/window/text_trim.h"

namespace {

int measured = 0;
float TenPxWide(const std::wstring& text) {
  ++measured;
  return 10.0f * static_cast<float>(text.size());
}

TEST(TrimLine, EachEllipsisMode) {
  const struct {
    const wchar_t* text;
    float room;
    int mode;
    const wchar_t* want;
  } cases[] = {
      {L"Quick view \u00B7 Desktop", 200, 5, L"Quick view \u00B7 Desktop"},  // fits
      {L"Quick view \u00B7 Desktop", 190, 5, L"Quick view \u00B7 Deskt\u2026"},  // no back-slash: at a character
      {L"C:\\Users\\me\\Desktop", 150, 5, L"C:\\Use\u2026\\Desktop"},  // the last part kept whole
      {L"C:\\Users\\me\\Desktop", 90, 5, L"\u2026\\Desktop"},
      {L"C:\\Users\\me\\Desktop", 80, 5, L"C:\\User\u2026"},  // not even the last part: at a character
      {L"\\Desktop", 50, 5, L"\\Des\u2026"},                  // a back-slash first is no path to shorten
      {L"Music & Audio", 80, 3, L"Music &\u2026"},            // at a character, blanks and all
      {L"Music & Audio", 79, 3, L"Music\u2026"},  // blanks before the "…" dropped
      {L"Music & Audio", 79, 4, L"Music\u2026"},  // at a word
      {L"Documents", 5, 3, L"\u2026"},            // nothing fits: the ellipsis alone
      {L"Documents", 50, 0, L"Documents"},        // no ellipsis mode: as it is
      {L"Documents", 50, 2, L"Documents"},
      {L"", 0, 3, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimLineToWidth(c.text, c.room, c.mode, TenPxWide), c.want) << c.room << " " << c.mode;
  }
  // Never half a surrogate pair.
  const std::wstring pair = {L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b', L'c'};
  EXPECT_EQ(TrimLineToWidth(pair, 30, 3, TenPxWide), L"a\u2026");
  EXPECT_EQ(TrimLineToWidth(std::wstring(L"C:\\") + pair + L"\\x", 80, 5, TenPxWide), L"C:\\a\u2026\\x");
  // A long line is measured a few times, not once per character.
  measured = 0;
  EXPECT_EQ(TrimLineToWidth(L"C:\\" + std::wstring(4000, L'x') + L"\\y", 95, 5, TenPxWide), L"C:\\xxx\u2026\\y");
  EXPECT_LE(measured, 16);
}

}  // namespace

namespace {

TEST(TrimLine, BreaksOnceAtABlankOrACharacter) {
  const struct {
    const wchar_t* text;
    float room;
    const wchar_t* first;
    const wchar_t* rest;
  } cases[] = {
      {L"The disk is full", 160, L"The disk is full", L""},        // fits
      {L"The disk is full", 120, L"The disk is", L"full"},         // before the last blank that fits
      {L"The disk is full", 110, L"The disk is", L"full"},         // the blank itself at the edge
      {L"Another  program", 100, L"Another", L"program"},          // blanks on both sides dropped
      {L"Volunteers wanted", 60, L"Volunt", L"eers wanted"},       // a word wider than the line
      {L"\u78c1\u76d8\u5df2\u6ee1", 20, L"\u78c1\u76d8", L"\u5df2\u6ee1"},  // no blanks: at a character
      {L"abc", 5, L"a", L"bc"},                                    // one character at least
      {L"", 10, L"", L""},
  };
  for (const auto& c : cases) {
    LineBreak b = BreakLineAtWidth(c.text, c.room, TenPxWide);
    EXPECT_EQ(b.first, c.first) << c.text << " in " << c.room;
    EXPECT_EQ(b.rest, c.rest) << c.text << " in " << c.room;
  }
}

}  // namespace
