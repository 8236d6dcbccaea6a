// Case folding and case-insensitive substring search, the same in every build: the simple case
// folding of the Unicode data (case_fold_data.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One unit of the Basic Multilingual Plane folded (a surrogate stays as it is); any code point.
wchar_t FoldWideCase(wchar_t c);
uint32_t FoldCodePoint(uint32_t c);
// Every unit folded, surrogate pairs as the code point they make (a pair stays a pair).
void FoldCaseInPlace(wchar_t* text, size_t length);
void FoldCaseInPlace(char16_t* text, size_t length);
bool HasSurrogatePair(const wchar_t* text, size_t length);
// UTF-8 text folded; bytes that are not part of a whole sequence are kept as they are.
std::string FoldUtf8(const std::string& text);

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
  // For each prefix of units, the length of its longest proper prefix that is also its suffix: the
  // linear scan taken when the quick one compares too much (a long word over long runs).
  std::vector<uint32_t> borders;
};
void PrepareNeedle(const wchar_t* word, size_t length, const uint16_t* fold, WordNeedle& out);
// True when the needle occurs in the text (text units folded by the needle's table).
bool ContainsNeedle(const WordNeedle& needle, const wchar_t* text, size_t length);
bool ContainsNeedle(const WordNeedle& needle, const char16_t* text, size_t length);
// The first place at or after `from` where it occurs; length when there is none.
size_t FindNeedle(const WordNeedle& needle, const char16_t* text, size_t length, size_t from);

// First place at or after `from` where the ASCII word occurs in the bytes, A-Z ignoring case;
// length when it does not. Every search here takes time linear in the text it passes. The folding also turns a few units beyond ASCII into ASCII letters
// (KELVIN SIGN into k, for one): see FoldsIntoAscii.
size_t FindAsciiNoCase(const char* text, size_t length, size_t from, const std::string& word);
// True when some unit beyond ASCII folds into this ASCII character.
bool FoldsIntoAscii(char c);
// The UTF-8 forms of those units (KELVIN SIGN's E2 84 AA for k).
std::vector<std::string> Utf8FoldingIntoAscii(char c);
