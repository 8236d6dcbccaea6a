// The text-field model: keys, characters, whole characters and the caret from x.
#include <gtest/gtest.h>

#include "Drawer/window/text_edit.h"

namespace {

struct Step {
  const wchar_t* text;
  int caret, anchor;
  unsigned code;
  bool character, shift;
  const wchar_t* wantText;
  int wantCaret, wantAnchor, wantResult;
};

TEST(EditField, KeysAndCharacters) {
  // a, U+1F600 as its surrogate pair, b (UTF-16 units in both builds)
  const wchar_t kFace[] = {L'a', 0xD83D, 0xDE00, L'b', 0};
  const wchar_t kFaceX[] = {L'a', L'x', 0xD83D, 0xDE00, L'b', 0};
  Step steps[] = {
      {L"abc", 3, -1, kKeyLeft, false, true, L"abc", 2, 3, 1},
      {L"abc", 2, 3, 'X', true, false, L"abX", 3, -1, 2},  // typing replaces the selection
      {L"abc", 0, -1, kCharBackspace, true, false, L"abc", 0, -1, 0},
      {L"abc", 3, -1, kKeyDelete, false, false, L"abc", 3, -1, 0},
      {L"abcd", 3, 1, kKeyRight, false, false, L"abcd", 3, -1, 1},
      {L"abcd", 3, 1, kKeyLeft, false, false, L"abcd", 1, -1, 1},
      {L"abcd", 1, -1, kKeyEnd, false, true, L"abcd", 4, 1, 1},
      {L"abcd", 2, -1, kKeyHome, false, false, L"abcd", 0, -1, 1},
      {L"abc", 1, -1, 22, true, false, L"abc", 1, -1, 0},  // Ctrl+V as a character
      {L"abc", 1, -1, '\t', true, false, L"abc", 1, -1, 0},
      {L"abc", 1, -1, '\r', true, false, L"abc", 1, -1, 0},
      {L"abc", 1, -1, kKeyDelete, false, false, L"ac", 1, -1, 2},
      {L"abc", 1, -1, 0x41, false, false, L"abc", 1, -1, 0},  // a virtual key the model leaves alone
      {L"ab", 9, 7, 'x', true, false, L"abx", 3, -1, 2},      // out-of-range caret and anchor are clamped
      // Ctrl+Backspace types 0x7F: it removes the word before the caret and never inserts the code.
      {L"open file.txt", 13, -1, kCharDeleteWord, true, false, L"open ", 5, -1, 2},
      {L"open  ", 6, -1, kCharDeleteWord, true, false, L"", 0, -1, 2},
      {L"abc", 0, -1, kCharDeleteWord, true, false, L"abc", 0, -1, 0},
      // Ctrl+A selects the whole text, the caret at its end; typing then replaces it.
      {L"budget", 2, -1, kCharSelectAll, true, false, L"budget", 6, 0, 1},
      {L"budget", 6, 0, 'n', true, false, L"n", 1, -1, 2},
      {L"", 0, -1, kCharSelectAll, true, false, L"", 0, -1, 0},
      // A surrogate pair is one character for every edit.
      {kFace, 3, -1, kCharBackspace, true, false, L"ab", 1, -1, 2},
      {kFace, 1, -1, kKeyDelete, false, false, L"ab", 1, -1, 2},
      {kFace, 1, -1, kKeyRight, false, false, kFace, 3, -1, 1},
      {kFace, 3, -1, kKeyLeft, false, true, kFace, 1, 3, 1},
      {kFace, 2, -1, 'x', true, false, kFaceX, 2, -1, 2},  // a caret inside the pair snaps before it
  };
  for (const Step& s : steps) {
    std::wstring text = s.text;
    int caret = s.caret, anchor = s.anchor;
    int result = EditFieldApply(text, caret, anchor, s.code, s.character, s.shift);
    EXPECT_EQ(text, s.wantText) << s.text << " code " << s.code;
    EXPECT_EQ(caret, s.wantCaret) << s.text << " code " << s.code;
    EXPECT_EQ(anchor, s.wantAnchor) << s.text << " code " << s.code;
    EXPECT_EQ(result, s.wantResult) << s.text << " code " << s.code;
  }
}

TEST(EditField, SupplementaryCharacterTypedAsTwoUnits) {
  std::wstring text = L"ab";
  int caret = 1, anchor = -1;
  EditFieldApply(text, caret, anchor, 0xD83D, true, false);
  EditFieldApply(text, caret, anchor, 0xDE00, true, false);
  const wchar_t want[] = {L'a', 0xD83D, 0xDE00, L'b', 0};
  EXPECT_EQ(text, want);
  EXPECT_EQ(caret, 3);
}

TEST(CaretFromX, NearestBoundaryLowerOnTies) {
  std::vector<float> xs = {10, 20, 30, 40};  // "abc"
  struct Case {
    float x;
    int first, want;
  } cases[] = {{0, 0, 0}, {15, 0, 0}, {15.5f, 0, 1}, {25, 0, 1}, {39, 0, 3}, {500, 0, 3}, {0, 2, 2}};
  for (const Case& c : cases) EXPECT_EQ(CaretFromX(xs, c.first, L"abc", c.x), c.want) << c.x;
  EXPECT_EQ(CaretFromX({10, 20}, 0, L"abc", 10), 3);  // stale table: the end
  EXPECT_EQ(CaretFromX(xs, 4, L"abc", 10), 3);        // first visible beyond the text
  std::vector<float> pair = {0, 10, 20, 30};          // a, high, low: the inner boundary is skipped
  const wchar_t face[] = {L'a', 0xD83D, 0xDE00, 0};
  EXPECT_EQ(CaretFromX(pair, 0, face, 21), 3);
  EXPECT_EQ(CaretFromX(pair, 0, face, 19), 1);
}

// Ten characters 10 px wide from x 2 (a margin as GDI+ measures one), shown in a box of 45 px with the
// caret kept 8 px inside: the shown part always holds the caret and the character before it, and fits.
TEST(ScrollFieldToCaret, CaretAndTheCharacterBeforeItStayShown) {
  std::vector<float> xs;
  for (int i = 0; i <= 10; ++i) xs.push_back(2.0f + 10 * i);
  const std::wstring text = L"abcdefghij";
  struct Case {
    int caret;
    float width;
    int first, end;
  } cases[] = {
      {10, 45, 7, 10},   // at the end: the tail, not cut at the box's edge
      {0, 45, 0, 4},     // home: back to the start
      {3, 45, 0, 4},     // within the first box: no scroll
      {6, 45, 3, 7},     // scrolled just enough for the caret
      {10, 100, 0, 10},  // fits: whole
      {10, 5, 10, 10},   // narrower than the inset: the caret's place only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caret);
    SCOPED_TRACE(c.width);
    FieldSpan span = ScrollFieldToCaret(xs, text, c.caret, c.width, 8);
    EXPECT_EQ(span.first, c.first);
    EXPECT_EQ(span.end, c.end);
    EXPECT_LE(xs[static_cast<size_t>(span.end)] - xs[static_cast<size_t>(span.first)], c.width);
    if (c.caret > 0 && c.width > 8) {
      EXPECT_LT(span.first, c.caret);
    }
  }
  EXPECT_EQ(ScrollFieldToCaret({0, 10}, text, 10, 45, 8).end, 10);  // a stale table: whole
  // A surrogate pair is never split at either end.
  const wchar_t faces[] = {L'a', 0xD83D, 0xDE00, L'b', 0xD83D, 0xDE00, L'c', 0};
  std::vector<float> px = {0, 10, 15, 20, 30, 35, 40, 50};
  FieldSpan span = ScrollFieldToCaret(px, faces, 7, 45, 8);  // the scroll lands inside the first pair
  EXPECT_EQ(span.first, 3);
  EXPECT_EQ(span.end, 7);
  span = ScrollFieldToCaret(px, faces, 3, 36, 8);  // the box ends inside the second pair
  EXPECT_EQ(span.first, 0);
  EXPECT_EQ(span.end, 4);
}

}  // namespace
