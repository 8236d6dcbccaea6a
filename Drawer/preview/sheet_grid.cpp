/*
 * Parses delimited text into a SheetGrid, and picks the rows and columns of a SheetGrid that fit a
 * bitmap. ParseDelimitedTable cuts and decodes the bytes, guesses the delimiter, then walks the
 * characters with a DelimitedParse that AddTableCell empties into the grid cell by cell. The parse
 * leaves estimated column widths at scale 1; LayoutSheetGrid scales them to the bitmap, so it has
 * to run on a grid that is already filled.
 */
#include "Drawer/preview/sheet_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/utf.h"

namespace {

const int32_t kDelimitedRows = 128;
const int32_t kDelimitedColumns = 64;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Digits in groups parted by sep; counts separators, false on an empty group or another character.
bool DigitGroups(const std::wstring& s, wchar_t sepA, wchar_t sepB, int& separators) {
  separators = 0;
  bool groupHasDigit = false;
  for (wchar_t c : s) {
    if (IsDigit(c)) {
      groupHasDigit = true;
    } else if (c == sepA || c == sepB) {
      if (!groupHasDigit) return false;
      ++separators;
      groupHasDigit = false;
    } else {
      return false;
    }
  }
  // The last group needs a digit too, so "12:" fails.
  return groupHasDigit;
}

// MultiByteToWideChar with MB_ERR_INVALID_CHARS: no overlong forms, surrogates or values past U+10FFFF.
bool IsValidUtf8(const unsigned char* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // Lead bytes C0 and C1 begin only overlong forms, and F5 upwards only values past U+10FFFF, so
    // both fall through to false. E2 82 AC starts with the payload 2 and ends as U+20AC.
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return false;
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::wstring DecodeDelimited(const unsigned char* p, size_t m) {
  if (m >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    // One unit is the byte order mark, and an odd last byte is dropped: 7 bytes give 2 units.
    size_t units = m / 2 - 1;
    std::wstring w(units, L'\0');
    for (size_t i = 0; i < units; ++i) w[i] = static_cast<wchar_t>(p[2 + 2 * i] | (p[3 + 2 * i] << 8));
    return w;
  }
  if (m != 2 && m >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3, m -= 3;
  // Plain ASCII passes as UTF-8 too, so code page 936 is used only for bytes that fail the test.
  if (IsValidUtf8(p, m)) return Utf8ToWide(reinterpret_cast<const char*>(p), m);
  return DecodeCodePage(reinterpret_cast<const char*>(p), m, 936);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Strips blanks, currency marks and the like from the ends, then accepts dates with two
// separators, times with one or two, and plain numbers. $1,234.50, 2024-01-05 and 12:30 pass;
// 1.2.3 fails for its second dot, and 1-2 because a minus may only come first.
bool LooksNumeric(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == L'\t' || text[b] == L' ' || text[b] == L'$' || text[b] == L'+' || text[b] == 0x00A5)) ++b;
  if (b == e) return false;
  while (e > b && (text[e - 1] == 0x00A5 || text[e - 1] == L' ' || text[e - 1] == L'$' || text[e - 1] == L'%')) --e;
  if (b == e) return false;
  std::wstring s = text.substr(b, e - b);
  int separators = 0;
  if (DigitGroups(s, L'-', L'/', separators) && separators == 2) return true;
  if (DigitGroups(s, L':', L':', separators) && (separators == 1 || separators == 2)) return true;
  int dots = 0;
  bool digit = false;
  for (size_t i = 0; i < s.size(); ++i) {
    wchar_t c = s[i];
    if (IsDigit(c)) digit = true;
    else if (c == L'.') ++dots;
    else if (c == L'-' && i == 0) continue;
    else if (c != L' ' && c != L',') return false;
  }
  return dots <= 1 && digit;
}

void AddTableCell(DelimitedParse& state) {
  // Columns past the limit are not stored, but the counter still moves and pending is still
  // cleared, so the rest of the row parses normally. The row limit is the caller's to keep.
  if (state.column < kDelimitedColumns && state.grid) {
    if (state.pending.size() > kTableCellChars) state.pending.resize(kTableCellChars);
    TableCell cell;
    cell.text = state.pending;
    for (wchar_t& c : cell.text) {
      if (c == L'\r' || c == L'\n') c = L' ';
    }
    cell.align = LooksNumeric(state.pending) ? 1 : 0;
    float sum = 0;
    // Characters from U+2E80 up count as 1.8 narrow ones: ten Latin letters give 90 pixels, five
    // CJK characters 82.4.
    for (wchar_t c : state.pending) sum += c >= 0x2E80 ? 1.8f : 1.0f;
    float w = state.pending.empty() ? 36.0f : Clamp(sum * 7.6f + 14.0f, 36.0f, 190.0f);
    state.grid->cells[state.row][state.column] = std::move(cell);
    if (state.widths.size() <= static_cast<size_t>(state.column)) state.widths.resize(state.column + 1, 0.0f);
    if (w > state.widths[state.column]) state.widths[state.column] = w;
  }
  state.pending.clear();
  ++state.column;
}

bool ParseDelimitedTable(const unsigned char* data, size_t n, bool tabs, SheetGrid& grid) {
  size_t last = n;
  for (size_t i = n; i > 0; --i) {
    if (data[i - 1] == '\r' || data[i - 1] == '\n') {
      last = i - 1;
      break;
    }
  }
  size_t m;
  // The bytes may end in the middle of a line or character, so the tail after the last break goes,
  // unless the break lies in the first quarter. With n = 100, a break at index 80 keeps 81 bytes,
  // and one at index 10 keeps all 100.
  if (last != n) m = last + 1 >= n / 4 ? last + 1 : n;
  else m = n >= 4 ? n : 0;
  std::wstring text = DecodeDelimited(data, m);
  if (text.empty()) return false;

  wchar_t delimiter = L'\t';
  if (!tabs) {
    size_t commas = 0, semicolons = 0;
    // A sample at the start decides, quoted text included; a tie goes to the comma.
    for (size_t i = 0; i < text.size() && i < 8192; ++i) {
      if (text[i] == L',') ++commas;
      else if (text[i] == L';') ++semicolons;
    }
    delimiter = semicolons > commas ? L';' : L',';
  }

  DelimitedParse state;
  state.grid = &grid;
  bool quoted = false;
  for (size_t i = 0; i < text.size() && state.row < kDelimitedRows; ++i) {
    wchar_t c = text[i];
    if (quoted) {
      if (c == L'"') {
        // A doubled quote inside quotes stands for one: "a""b" reads as a"b.
        if (i + 1 < text.size() && text[i + 1] == L'"') {
          state.pending.push_back(L'"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        state.pending.push_back(c);
      }
    } else if (c == L'"' && state.pending.empty()) {
      // Only a quote at the start of a cell opens quoting; the one in 5" pipe stays text.
      quoted = true;
    } else if (c == delimiter) {
      AddTableCell(state);
    } else if (c == L'\n' || c == L'\r') {
      AddTableCell(state);
      ++state.row;
      state.column = 0;
      // A carriage return with its line feed is one line break, not an extra empty row.
      if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      state.pending.push_back(c);
    }
  }
  // Stores the last cell when the text has no closing line break. Text that ends in one leaves
  // pending empty and column at 0, so no empty row is added.
  if (state.row < kDelimitedRows && (!state.pending.empty() || state.column > 0)) AddTableCell(state);
  grid.baseWidths = state.widths;
  grid.minWidths.assign(state.widths.size(), 0.0f);
  return !grid.cells.empty();
}

// The letters have no zero digit, hence the minus one at each step: 701 becomes 702, yields Z,
// goes on with 26 and yields Z again, giving ZZ.
std::wstring ColumnLetters(int32_t index) {
  std::wstring s;
  int64_t n = static_cast<int64_t>(index) + 1;
  while (n > 0 && s.size() < 8) {
    int64_t r = (n - 1) % 26;
    s.insert(s.begin(), static_cast<wchar_t>(L'A' + r));
    n = (n - 1) / 26;
  }
  return s;
}

bool LayoutSheetGrid(const SheetGrid& grid, int32_t width, int32_t height, SheetLayout& out) {
  out = SheetLayout();
  // Sizes are given for a width of 520 pixels; below 130 pixels Q falls under 0.25 and nothing is
  // laid out.
  const float Q = static_cast<float>(width) / 520.0f;
  if (!(Q >= 0.25f) || height <= 0) return false;
  out.Q = Q;
  out.H0 = std::floor(20 * Q);
  float sum = 0;
  for (const auto& row : grid.cells) {
    if (out.rows.size() >= 40) break;
    auto h = grid.rowHeights.find(row.first);
    float rh = h != grid.rowHeights.end() ? h->second * Q : 20 * Q;
    rh = Clamp(rh, 14 * Q, 60 * Q);
    // The first row is taken even when it is too tall, so a grid with rows keeps at least one;
    // after that the first row that does not fit ends the choice.
    if (!out.rows.empty() && sum + rh > height - out.H0) break;
    out.rows.push_back(row.first);
    out.rowHeightsUsed.push_back(rh);
    sum += rh;
  }
  if (out.rows.empty()) return false;
  int digits = 1;
  for (int64_t v = std::llabs(static_cast<int64_t>(out.rows.back())); v >= 10; v /= 10) ++digits;
  // The last chosen row has the largest number, since the map is in ascending order. At Q = 1
  // three digits need 34 pixels, while one or two stay at 30.
  out.R = std::max(std::floor(30 * Q), std::floor(8.0f * digits * Q + 10 * Q));
  float widthSum = 0;
  for (size_t i = 0; i < grid.baseWidths.size(); ++i) {
    float base = grid.baseWidths[i] > 0 ? grid.baseWidths[i] : 64.0f;
    float least = i < grid.minWidths.size() ? grid.minWidths[i] : 0.0f;
    float w = Clamp(std::max(least, base) * Q, 36 * Q, 190 * Q);
    if (!out.columnWidths.empty() && widthSum + w > width - out.R) break;
    out.columnWidths.push_back(w);
    widthSum += w;
  }
  if (out.columnWidths.empty()) return false;

  auto cellShown = [&](int32_t row, size_t column) {
    auto r = grid.cells.find(row);
    if (r == grid.cells.end()) return false;
    auto c = r->second.find(static_cast<int32_t>(column));
    return c != r->second.end() && !c->second.text.empty();
  };
  // Blank rows at the bottom go first, so the column pass below looks only at rows still shown. At
  // least one row and one column remain, and sum follows the removed rows because the height comes
  // from it.
  while (out.rows.size() > 1) {
    bool any = false;
    for (size_t c = 0; c < out.columnWidths.size() && !any; ++c) any = cellShown(out.rows.back(), c);
    if (any) break;
    sum -= out.rowHeightsUsed.back();
    out.rows.pop_back();
    out.rowHeightsUsed.pop_back();
  }
  while (out.columnWidths.size() > 1) {
    bool any = false;
    for (size_t r = 0; r < out.rows.size() && !any; ++r) any = cellShown(out.rows[r], out.columnWidths.size() - 1);
    if (any) break;
    out.columnWidths.pop_back();
  }
  float total = std::floor(sum);
  // Rows that total less than the header band get a bitmap of two bands. At Q = 1 a single
  // 14-pixel row makes 40, and five 20-pixel rows make 120; height caps both.
  int32_t B = total < out.H0 ? std::min(height, static_cast<int32_t>(2 * out.H0))
                             : std::min<int64_t>(height, static_cast<int64_t>(total + out.H0));
  if (B <= 23) return false;
  out.B = B;
  return true;
}
