/*
 * Cuts or breaks one line of text to fit a width, asking the caller's measure function how wide
 * candidate prefixes are. Apart from the word mode, which goes to TrimWithEllipsis, both public
 * functions list the places where a cut leaves whole characters, then binary-search that list,
 * relying on longer prefixes being no narrower. Trimming puts an ellipsis after the chosen prefix
 * and can keep a path's last part; breaking adds nothing and moves back to a blank where it can.
 */
#include "Drawer/window/text_trim.h"

#include <vector>

#include "Drawer/window/strip_geometry.h"

namespace {

// The last of the ascending cuts whose prefix, with "…" and `tail`, fits in room; -1 when none does.
// Widths grow with the prefix, so a binary search finds it.
int LastFittingCut(const std::wstring& text, const std::vector<size_t>& cuts, const std::wstring& tail, float room,
                   const TextWidth& measure) {
  int lo = 0, hi = static_cast<int>(cuts.size()) - 1, best = -1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (measure(text.substr(0, cuts[static_cast<size_t>(mid)]) + L"\u2026" + tail) <= room) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

// Prefix lengths below `end` that never split a surrogate pair (0 among them when `empty`).
std::vector<size_t> CharacterCuts(const std::wstring& text, size_t end, bool empty) {
  std::vector<size_t> cuts;
  if (empty) cuts.push_back(0);
  for (size_t i = 1; i < end; ++i) {
    // A low surrogate at i means a cut there would part it from its high half. For "a", one
    // surrogate pair and "b", with end 4, the cuts are 1 and 3.
    if (text[i] < 0xDC00 || text[i] > 0xDFFF) cuts.push_back(i);
  }
  return cuts;
}

// The most characters and "…", blanks before the "…" dropped.
std::wstring TrimCharacters(const std::wstring& text, float room, const TextWidth& measure) {
  std::vector<size_t> chars = CharacterCuts(text, text.size(), false);
  int c = LastFittingCut(text, chars, L"", room, measure);
  // When no cut fits, the result is the ellipsis alone, however narrow the room.
  size_t end = c >= 0 ? chars[static_cast<size_t>(c)] : 0;
  while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == 0x3000)) --end;
  return text.substr(0, end) + L"\u2026";
}

}  // namespace

std::wstring TrimLineToWidth(const std::wstring& text, float room, int mode, const TextWidth& measure) {
  if (mode < 3 || mode > 5 || text.empty()) return text;
  if (mode == 4) return TrimWithEllipsis(text, room, measure);
  if (measure(text) <= room) return text;
  size_t slash = text.rfind(L'\\');
  if (mode == 5 && slash != std::wstring::npos && slash > 0) {
    std::wstring tail = text.substr(slash);
    std::vector<size_t> cuts = CharacterCuts(text, slash, true);
    int c = LastFittingCut(text, cuts, tail, room, measure);
    if (c >= 0) return text.substr(0, cuts[static_cast<size_t>(c)]) + L"\u2026" + tail;
  }
  return TrimCharacters(text, room, measure);
}

LineBreak BreakLineAtWidth(const std::wstring& text, float room, const TextWidth& measure) {
  if (text.empty() || measure(text) <= room) return {text, L""};
  std::vector<size_t> cuts = CharacterCuts(text, text.size(), false);
  int lo = 0, hi = static_cast<int>(cuts.size()) - 1, best = -1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (measure(text.substr(0, cuts[static_cast<size_t>(mid)])) <= room) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  size_t end = best >= 0 ? cuts[static_cast<size_t>(best)] : (cuts.empty() ? text.size() : cuts[0]);
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; };
  size_t cut = end;
  // With "ab cd ef" and room for four characters, end is 4, inside "cd"; the scan back finds the
  // blank at 2 and gives "ab" and "cd ef". Index 0 is not tried, so a leading blank can't leave
  // the first line empty.
  if (!blank(text[end])) {
    for (size_t i = end; i-- > 1;) {
      if (blank(text[i])) {
        cut = i;
        break;
      }
    }
  }
  size_t from = cut;
  while (from < text.size() && blank(text[from])) ++from;
  size_t last = cut;
  while (last > 1 && blank(text[last - 1])) --last;
  return {text.substr(0, last), text.substr(from)};
}
