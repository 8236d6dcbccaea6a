// PDF fonts as the text scanner needs them: ToUnicode character maps (sparse), glyph widths and
// encoding differences. All tables draw on one budget per document so hostile files stay small.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Entries (codes, widths, differences) one document may hold in all its fonts.
extern const size_t PdfFontBudget;

struct PdfCodeMap {
  std::vector<std::pair<uint32_t, uint32_t>> codes;  // sorted by code; value: one or two packed UTF-16 units
  std::vector<std::pair<uint32_t, std::string>> longText;  // sorted; destinations of three or more units, UTF-8
  bool twoByte = false;  // a source code had more than one byte
  // The code's text appended to out; false when the map has no entry for it.
  bool Append(uint32_t code, std::string& out) const;
  bool Empty() const { return codes.empty() && longText.empty(); }
};

// Reads the first bfchar and bfrange sections of a ToUnicode stream; budget counts down.
void ParsePdfCodeMap(std::string_view stream, PdfCodeMap& map, size_t& budget);

struct PdfFont {
  const PdfCodeMap* map = nullptr;  // ToUnicode, when one with entries was found
  bool type0 = false;               // composite: two-byte codes
  bool simple = false;              // Type1, TrueType, Type3 or MMType1: one-byte codes
  bool noText = false;              // composite without a usable map: shows nothing
  int firstChar = 0;
  std::vector<uint16_t> widths;  // simple fonts, from firstChar on, in thousandths of the size
  std::vector<std::pair<uint32_t, uint16_t>> cidWidths;  // composite, sorted by code
  uint16_t defaultWidth = 0;                             // composite /DW (1000 when absent)
  bool widthsKnown = false;
  std::vector<std::pair<uint32_t, uint32_t>> differences;  // code -> code point, sorted

  size_t CodeBytes() const { return type0 || (map && map->twoByte && !simple) ? 2 : 1; }
  // Advance of one code in thousandths of the font size; 500 when the font does not say.
  double Width(uint32_t code) const;
  // The code's text: the map, else (simple fonts) the encoding; nothing for a composite font.
  void AppendCode(uint32_t code, std::string& out) const;
};

// Looks up an object's body by number (the first object of that number); empty when there is none.
using PdfBodyLookup = std::string_view (*)(const void* context, int number);

// Widths, encoding differences and the composite flag of a font dictionary. budget counts down.
void ReadPdfFontMetrics(std::string_view dict, PdfBodyLookup lookup, const void* context, PdfFont& font,
                        size_t& budget);

// "/Key" followed by a non-letter (so "/N" does not match "/Names"); npos when absent.
size_t FindPdfKey(std::string_view s, std::string_view key);
