// The editing model of the panel's text fields: one key or character applied to a text, its caret and
// its selection anchor, and the caret nearest to a pointer x. Edits move by whole characters, so a
// surrogate pair is never split.
#pragma once
#include <string>
#include <vector>

enum EditResult { kEditNone = 0, kEditMoved = 1, kEditChanged = 2 };

// Virtual-key codes the model knows (isCharacter false).
const unsigned kKeyEnd = 0x23, kKeyHome = 0x24, kKeyLeft = 0x25, kKeyRight = 0x27, kKeyDelete = 0x2E;
const wchar_t kCharBackspace = 8;
const wchar_t kCharDeleteWord = 0x7F;  // what Ctrl+Backspace types on Windows (Wine types 8 with Ctrl down)
const wchar_t kCharSelectAll = 1;      // what Ctrl+A types: the whole text selected, the caret at its end

// anchor -1 means no selection. Returns an EditResult.
int EditFieldApply(std::wstring& text, int& caret, int& anchor, unsigned code, bool isCharacter, bool shift);

// The boundary index nearest to x among first..length (lower index on a tie); the length when the
// table does not have length + 1 entries or first lies beyond the length. Never inside a surrogate pair.
int CaretFromX(const std::vector<float>& xs, int first, const std::wstring& text, float x);

// The part of a one-line field shown from the text's character boundaries `xs` (length + 1 entries):
// boundaries first..end fit within `width`. A text wider than that is scrolled just far enough that the
// caret stays `inset` inside the right edge, so the character before it is always shown. A text without
// such a table is shown whole. Never inside a surrogate pair.
struct FieldSpan {
  int first = 0, end = 0;
};
FieldSpan ScrollFieldToCaret(const std::vector<float>& xs, const std::wstring& text, int caret, float width, float inset);
