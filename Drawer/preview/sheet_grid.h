// The table model of sheet previews, the delimited-text reader that fills it, and the grid layout
// that decides which rows and columns fit a bitmap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The most characters a cell keeps, delimited or workbook.
const size_t kTableCellChars = 512;

struct TableCell {
  std::wstring text;
  int32_t align = 0;  // 0 left, 1 right, 2 centred
};

struct SheetGrid {
  std::map<int32_t, std::map<int32_t, TableCell>> cells;  // row -> column -> cell
  std::vector<float> baseWidths;  // per column, pixels at scale 1; <= 0 none
  std::vector<float> minWidths;   // same length as baseWidths
  std::map<int32_t, float> rowHeights;
};

// Parse state of delimited text: AddTableCell stores `pending` at (row, column) and moves on.
struct DelimitedParse {
  int32_t column = 0;
  std::wstring pending;
  int32_t row = 0;
  SheetGrid* grid = nullptr;
  std::vector<float> widths;  // estimates per column
};
void AddTableCell(DelimitedParse& state);

// True when a delimited cell shows a number, a date or a time (drawn right-aligned).
bool LooksNumeric(const std::wstring& text);

// The bytes read from a .csv/.tsv file (at most the first 2 MiB) into the model: the cut at the last
// line break, the decoding, the delimiter and at most 128 rows of 64 columns. False when no cell.
bool ParseDelimitedTable(const unsigned char* data, size_t size, bool tabs, SheetGrid& grid);

// Where the grid is drawn in a width x height bitmap.
struct SheetLayout {
  float Q = 0;
  float H0 = 0;   // header band height
  float R = 0;    // row-number column width
  int32_t B = 0;  // bitmap height
  std::vector<int32_t> rows;  // chosen row numbers
  std::vector<float> rowHeightsUsed;
  std::vector<float> columnWidths;  // chosen columns 0..n-1
};
bool LayoutSheetGrid(const SheetGrid& grid, int32_t width, int32_t height, SheetLayout& out);

// 0 -> "A", 25 -> "Z", 26 -> "AA".
std::wstring ColumnLetters(int32_t index);
