/*
 * Applies one key or character to a field's text, caret and anchor, and turns character positions
 * into a caret or a visible span. Nothing is kept between calls: the caller owns the text, the
 * indices and the table of x positions. An edit first repairs the indices, then works on the range
 * between them. Steps to either side go through the surrogate-pair helpers, so they cross a pair
 * in one move.
 */
#include "Drawer/window/text_edit.h"

#include <algorithm>
#include <cmath>

#include "Drawer/core/text_helpers.h"

namespace {

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when index i lies between the two units of a surrogate pair.
bool InsidePair(const std::wstring& t, int i) {
  // Both ends of the text count as boundaries, which also keeps the two reads in range.
  return i > 0 && i < static_cast<int>(t.size()) && IsHigh(t[i - 1]) && IsLow(t[i]);
}

int Snap(const std::wstring& t, int i) { return InsidePair(t, i) ? i - 1 : i; }

int PrevBoundary(const std::wstring& t, int i) {
  if (i <= 0) return 0;
  --i;
  return InsidePair(t, i) ? i - 1 : i;
}

int NextBoundary(const std::wstring& t, int i) {
  int n = static_cast<int>(t.size());
  if (i >= n) return n;
  ++i;
  return InsidePair(t, i) ? i + 1 : i;
}

// Start of the word before i: white space first, then the word itself.
int WordStartBefore(const std::wstring& t, int i) {
  while (i > 0 && IsWideSpace(t[i - 1])) --i;
  while (i > 0 && !IsWideSpace(t[i - 1])) i = PrevBoundary(t, i);
  return i;
}

}  // namespace

int EditFieldApply(std::wstring& text, int& caret, int& anchor, unsigned code, bool isCharacter, bool shift) {
  int n = static_cast<int>(text.size());
  if (caret < 0) caret = 0;
  if (caret > n) caret = n;
  if (anchor < -1) anchor = -1;
  if (anchor > n) anchor = n;
  // Snapping comes before the comparison below, since two indices that differ by one can land on
  // the same boundary and then select nothing.
  caret = Snap(text, caret);
  if (anchor >= 0) anchor = Snap(text, anchor);
  if (anchor == caret) anchor = -1;
  bool selection = anchor >= 0;
  int s = selection ? std::min(anchor, caret) : caret;
  int e = selection ? std::max(anchor, caret) : caret;
  // Uses the range worked out above, so it can run once per call; `n` is stale afterwards.
  auto removeSelection = [&] {
    text.erase(static_cast<size_t>(s), static_cast<size_t>(e - s));
    caret = s;
    anchor = -1;
  };

  if (!isCharacter) {
    switch (code) {
      case kKeyEnd:
      case kKeyHome: {
        int to = code == kKeyEnd ? n : 0;
        if (shift) {
          if (!selection) anchor = caret;
        } else {
          anchor = -1;
        }
        caret = to;
        if (anchor == caret) anchor = -1;
        // Reported even when the caret was already at that end.
        return kEditMoved;
      }
      case kKeyLeft:
      case kKeyRight: {
        bool left = code == kKeyLeft;
        if (shift) {
          if (!selection) anchor = caret;
          caret = left ? PrevBoundary(text, caret) : NextBoundary(text, caret);
          if (anchor == caret) anchor = -1;
        } else if (selection) {
          // Without Shift an arrow only collapses the selection to its near edge; it does not step
          // a character further.
          caret = left ? s : e;
          anchor = -1;
        } else {
          caret = left ? PrevBoundary(text, caret) : NextBoundary(text, caret);
        }
        return kEditMoved;
      }
      case kKeyDelete:
        if (selection) {
          removeSelection();
          return kEditChanged;
        }
        if (caret >= n) return kEditNone;
        text.erase(static_cast<size_t>(caret), static_cast<size_t>(NextBoundary(text, caret) - caret));
        anchor = -1;
        return kEditChanged;
      default:
        return kEditNone;
    }
  }

  wchar_t c = static_cast<wchar_t>(code);
  if (c == kCharBackspace || c == kCharDeleteWord) {
    if (selection) {
      removeSelection();
      return kEditChanged;
    }
    if (caret == 0) return kEditNone;
    // With "ab cd " and the caret at 6, deleting a word skips the space to 5, then the letters to
    // 3, leaving "ab ".
    int from = c == kCharBackspace ? PrevBoundary(text, caret) : WordStartBefore(text, caret);
    text.erase(static_cast<size_t>(from), static_cast<size_t>(caret - from));
    caret = from;
    anchor = -1;
    return kEditChanged;
  }
  if (c == kCharSelectAll) {
    if (n == 0) return kEditNone;
    anchor = 0;
    caret = n;
    return kEditMoved;
  }
  // Control characters such as Enter, Tab and Escape stop here, before a selection would be
  // removed.
  if (c < 32) return kEditNone;
  if (selection) removeSelection();
  // A pair arrives as two calls, one unit each; the caret left after the first puts the second
  // right behind it.
  text.insert(text.begin() + caret, c);
  ++caret;
  anchor = -1;
  return kEditChanged;
}

int CaretFromX(const std::vector<float>& xs, int first, const std::wstring& text, float x) {
  int n = static_cast<int>(text.size());
  if (static_cast<int>(xs.size()) != n + 1 || first > n) return n;
  if (first < 0) first = 0;
  int best = -1;
  float bestDistance = 0;
  for (int i = first; i <= n; ++i) {
    if (InsidePair(text, i)) continue;
    float d = std::fabs(xs[static_cast<size_t>(i)] - x);
    // Strictly less keeps the earlier boundary: for xs 0, 10, 20 and x 15, both 1 and 2 are 5 away
    // and 1 wins.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best < 0 ? n : best;
}

FieldSpan ScrollFieldToCaret(const std::vector<float>& xs, const std::wstring& text, int caret, float width,
                             float inset) {
  const int n = static_cast<int>(text.size());
  FieldSpan span{0, n};
  if (static_cast<int>(xs.size()) != n + 1 || n == 0 || xs[static_cast<size_t>(n)] - xs[0] <= width) return span;
  caret = std::clamp(caret, 0, n);
  // For xs 0, 10, 20, 30, 40, 50, width 30, inset 2 and caret 5, scroll is 22, so the span starts
  // at 3 (x 30) and ends at 5.
  const float scroll = std::max(0.0f, xs[static_cast<size_t>(caret)] - xs[0] - width + inset);
  span.first = caret;
  for (int i = 0; i < caret; ++i) {
    if (!InsidePair(text, i) && xs[static_cast<size_t>(i)] - xs[0] >= scroll) {
      span.first = i;
      break;
    }
  }
  span.end = span.first;
  // Searching from the right finds the longest span that fits; if not even one character does, the
  // span stays empty.
  for (int j = n; j > span.first; --j) {
    if (!InsidePair(text, j) && xs[static_cast<size_t>(j)] - xs[static_cast<size_t>(span.first)] <= width) {
      span.end = j;
      break;
    }
  }
  return span;
}
