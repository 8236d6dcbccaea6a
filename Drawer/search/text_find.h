// Case-insensitive wide substring search: the system's on Windows, our own case folding elsewhere.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// True when `needle` occurs in `text` ignoring case; an empty needle always occurs.
bool WideContainsNoCase(const std::wstring& text, const std::wstring& needle);

// The neutral form: simple one-to-one lower-case folding of Latin, Greek and Cyrillic letters
// (and the full-width Latin ones), compared unit by unit.
wchar_t FoldWideCase(wchar_t c);
bool WideContainsFolded(const std::wstring& text, const std::wstring& needle);

// FoldWideCase of every UTF-16 code unit; and a table that changes only A-Z.
const uint16_t* CaseFoldTable();
const uint16_t* AsciiFoldTable();

// A word prepared once and searched for in many texts: its units passed through the fold table
// (null: compared exactly), and the text units the scan looks for at its first and last place.
struct WordNeedle {
  std::vector<char16_t> units;
  const uint16_t* fold = nullptr;
  uint16_t firstUnits[4] = {};
  uint16_t lastUnits[4] = {};
  uint8_t firstCount = 0;  // 0: more text units fold to it than the scan tests at once
  uint8_t lastCount = 0;
};
void PrepareNeedle(const wchar_t* word, size_t length, const uint16_t* fold, WordNeedle& out);
// True when the needle occurs in the text (text units folded by the needle's table).
bool ContainsNeedle(const WordNeedle& needle, const wchar_t* text, size_t length);
bool ContainsNeedle(const WordNeedle& needle, const char16_t* text, size_t length);

// First place at or after `from` where the ASCII word occurs in the bytes, A-Z ignoring case;
// length when it does not. For an ASCII word this finds what the neutral folding finds in the
// bytes' UTF-16 form, since no other unit folds to ASCII.
size_t FindAsciiNoCase(const char* text, size_t length, size_t from, const std::string& word);
