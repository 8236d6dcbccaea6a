// One line of text cut to a width with "…", by widths the caller measures: the drawer trims its lines
// itself, since not every GDI+ draws its trimming modes (Wine's only cuts the line).
#pragma once
#include <functional>
#include <string>

using TextWidth = std::function<float(const std::wstring& text)>;

// `text` cut to `room` by an ellipsis mode of a GDI+ string format: 3 at a character (the most
// characters and "…", blanks before it dropped), 4 at a word (as TrimWithEllipsis of the tab strip
// cuts), 5 in a path (the most characters, "…" and the part from the last back-slash; at a character
// when not even "…" and that part fit). Whole when it fits, and in any other mode. `measure` is asked
// O(log n) times.
std::wstring TrimLineToWidth(const std::wstring& text, float room, int mode, const TextWidth& measure);

// `text` broken once to fit `room`: the first line ends before the last blank that lets it fit, or
// after the most characters that fit when no blank does (Chinese has none); the rest, its leading
// blanks dropped, is empty when the whole text fits. The first line holds one character at least.
struct LineBreak {
  std::wstring first, rest;
};
LineBreak BreakLineAtWidth(const std::wstring& text, float room, const TextWidth& measure);
