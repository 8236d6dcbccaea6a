/*
 * Finds the first worksheet with something to show and turns its leading rows into a SheetGrid.
 * The workbook and its relationships give the sheet paths, the styles part gives the number
 * formats, and each sheet is then scanned as text, first from a prefix if it is large. Cells that
 * refer to shared strings are only noted during that scan and filled in afterwards, so the grid
 * can be judged empty only after ResolveSharedCells. Cells without text are not stored, which is
 * why a non-empty cell map means the sheet has been found.
 */
#include "Drawer/preview/xlsx_reader.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Drawer/preview/sheet_formats.h"
#include "Drawer/preview/xml_scan.h"
#include "Drawer/search/document_text.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/search/zip_reader.h"
#include "common/utf.h"
#include "common/work_count.h"

namespace {

const uint64_t kMiB = 1024 * 1024;
const size_t kSheetsTried = 5;
// Counts row elements, not row numbers: a sheet whose first row element has r="500" still shows
// that row.
const int kRowTags = 64;
const int32_t kDrawnColumns = 16;
// Wider than what is drawn: a sheet whose only text stands in column Q still counts as one with
// cells. Arrays sized by kDrawnColumns therefore need their own check before a parsed column
// indexes them.
const int32_t kParsedColumns = 64;
const uint64_t kSharedStringsPartMax = 64 * kMiB;
const uint64_t kSheetMax = 128 * kMiB;
const uint64_t kSheetPrefix = 1 * kMiB;
// Raw bytes that always hold a cell's first kTableCellChars characters: a character takes at most
// 4 bytes, a reference that makes one at most 11.
const size_t kCellRawBytes = kTableCellChars * 11 + 11;
// A character takes at most 4 bytes in UTF-8, so this many bytes hold at least kTableCellChars
// characters and JoinedTexts can stop there.
const size_t kCellUtf8Bytes = kTableCellChars * 4;

// A cell's text: at most kTableCellChars characters, never half a surrogate pair.
std::wstring CellText(const std::string& utf8) {
  std::wstring w = Utf8ToWide(utf8.data(), utf8.size());
  if (w.size() > kTableCellChars) {
    size_t k = kTableCellChars;
    if (w[k - 1] >= 0xD800 && w[k - 1] <= 0xDBFF) --k;
    w.resize(k);
  }
  return w;
}

// Decoded value of raw element content, only as much as a cell can show.
std::string DecodedValue(std::string_view raw) {
  // The cut comes before the decoding, so a huge value costs no more than a cell's worth of work.
  // A reference split by the cut starts after the first kTableCellChars characters, in the part
  // CellText drops.
  return DecodeEntities(std::string(raw.substr(0, kCellRawBytes)));
}

// The texts of all t elements ("<t>" or "<t ...>") in the content, decoded and joined, and no longer
// than a cell keeps.
std::wstring JoinedTexts(std::string_view content) {
  std::string out;
  XmlElement t;
  size_t pos = 0;
  // Both openings include the character after the name, so a longer name that begins with t does
  // not match. Rich text such as <r><t>Ab</t></r><r><t>cd</t></r> comes out as "Abcd".
  while (out.size() < kCellUtf8Bytes && FindElement(content, pos, "<t>", "<t ", "</t>", false, t)) {
    CountWork(1);
    out += DecodedValue(t.content);
    pos = t.next;
  }
  return CellText(out);
}

// Follows the order of the sheet elements in the workbook. An r:id of "rId3" is looked up in the
// relationships, where a Target of "worksheets/sheet2.xml" becomes "xl/worksheets/sheet2.xml". A
// sheet without an id or a matching relationship is passed over and does not use up one of the
// tries.
std::vector<std::string> SheetPaths(const std::string& workbook, const std::string& rels) {
  std::vector<std::string> paths;
  if (workbook.empty() || rels.empty()) return paths;
  std::string_view wb(workbook), rs(rels);
  size_t pos = 0;
  while (paths.size() < kSheetsTried && (pos = wb.find("<sheet ", pos)) != std::string_view::npos) {
    CountWork(1);
    std::string_view tag = XmlTagAt(wb, pos);
    pos += tag.size();
    std::string id = GetXmlAttribute(tag, "r:id");
    if (id.empty()) continue;
    std::string target;
    if (RelationshipTarget(rs, id, "xl/", target)) paths.push_back(target);
  }
  return paths;
}

// A t="s" cell waiting for its string.
struct SharedRef {
  int32_t row = 0;
  int32_t column = 0;
  size_t index = 0;
};

// The shared strings the references name, by index (the count of "<si" elements before each),
// decoded only for those; the walk ends after the highest index wanted.
std::map<size_t, std::wstring> PickSharedStrings(std::string_view xml, const std::vector<SharedRef>& refs) {
  // The sorted list without duplicates lets one forward walk serve all references. For the indexes
  // 7, 2, 7 it becomes 2, 7: the third string is decoded first, then the eighth, and the walk ends
  // there.
  std::map<size_t, std::wstring> picked;
  std::vector<size_t> wanted;
  for (const SharedRef& r : refs) wanted.push_back(r.index);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  size_t next = 0;  // position in wanted
  size_t index = 0;
  size_t pos = 0;
  while (next < wanted.size() && (pos = xml.find("<si", pos)) != std::string_view::npos) {
    CountWork(1);
    // A stop returns what has been picked so far; the other references find no string and their
    // cells stay out of the grid.
    if (index % 4096 == 0 && WorkStopped()) break;
    size_t after = pos + 3;
    // A longer element name that begins with "si" is not a string and must not advance the index,
    // or every later reference would get the wrong text.
    if (after >= xml.size() || (xml[after] != ' ' && xml[after] != '/' && xml[after] != '>')) {
      pos = after;
      continue;
    }
    std::string_view tag = XmlTagAt(xml, pos);
    size_t body = pos + tag.size();
    std::string_view content;
    if (XmlTagSelfClosing(tag)) {  // <si/>: an empty string that keeps the numbering
      pos = body;
    } else {
      size_t end = xml.find("</si>", body);
      // An unclosed last string takes the rest of the part.
      content = end == std::string_view::npos ? xml.substr(body) : xml.substr(body, end - body);
      pos = end == std::string_view::npos ? xml.size() : end + 5;
    }
    if (index == wanted[next]) {
      picked[index] = JoinedTexts(content);
      ++next;
    }
    ++index;
  }
  return picked;
}

// A cell's number format is reached in two steps: its s attribute is a position in cellFormats,
// and the id found there is the key into formats. With s="2" and 165 as the third entry, the
// format code is formats[165].
struct Styles {
  std::map<int64_t, std::string> formats;  // numFmtId -> formatCode
  std::vector<int64_t> cellFormats;        // xf position -> numFmtId
};

Styles ReadStyles(std::string_view xml) {
  Styles s;
  size_t pos = 0;
  while ((pos = xml.find("<numFmt ", pos)) != std::string_view::npos) {
    CountWork(1);
    std::string_view tag = XmlTagAt(xml, pos);
    pos += tag.size();
    int64_t id;
    if (ParseXmlInteger(GetXmlAttribute(tag, "numFmtId"), id)) s.formats[id] = GetXmlAttribute(tag, "formatCode");
  }
  // The search is kept inside cellXfs because xf elements also occur in cellStyleXfs, and counting
  // those would shift the positions that cells refer to.
  size_t begin = xml.find("<cellXfs");
  if (begin == std::string_view::npos) return s;
  size_t end = xml.find("</cellXfs>", begin);
  std::string_view xfs = xml.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
  pos = 0;
  while ((pos = xfs.find("<xf ", pos)) != std::string_view::npos) {
    CountWork(1);
    std::string_view tag = XmlTagAt(xfs, pos);
    pos += tag.size();
    int64_t id = 0;
    // An unreadable id is stored as 0 and not skipped, since each xf has to keep its position.
    if (!ParseXmlInteger(GetXmlAttribute(tag, "numFmtId"), id)) id = 0;
    s.cellFormats.push_back(id);
  }
  return s;
}

// Column index (A = 0) from the letters that begin a cell reference; -1 when none or past kParsedColumns.
int32_t ColumnOf(const std::string& ref) {
  // Letters count as digits from 1 to 26, and 1 is taken off at the end: "C7" gives 2, "AB12"
  // gives 1 * 26 + 2 - 1 = 27. "BL" gives 63, the last column accepted, and "BM" gives -1. At most
  // four letters are read, so the sum stays small however long the reference is.
  int64_t col = 0;
  size_t i = 0;
  for (; i < ref.size() && i < 4; ++i) {
    char c = ref[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + (c - 'A' + 1);
  }
  if (i == 0 || col - 1 >= kParsedColumns) return -1;
  return static_cast<int32_t>(col - 1);
}

void ReadColumnWidths(std::string_view sheet, SheetGrid& grid) {
  size_t begin = sheet.find("<cols");
  if (begin == std::string_view::npos) return;
  size_t end = sheet.find("</cols>", begin);
  std::string_view cols = sheet.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
  size_t pos = 0;
  while ((pos = cols.find("<col ", pos)) != std::string_view::npos) {
    CountWork(1);
    std::string_view tag = XmlTagAt(cols, pos);
    pos += tag.size();
    int64_t lo, hi;
    double width;
    if (!ParseXmlInteger(GetXmlAttribute(tag, "min"), lo) || lo < 1) continue;
    if (!ParseXmlNumber(GetXmlAttribute(tag, "width"), width)) continue;
    // A missing max, or one below min, makes the entry cover the single column min.
    if (!ParseXmlInteger(GetXmlAttribute(tag, "max"), hi) || hi < lo) hi = lo;
    if (width < 0) width = 0;
    if (width > 10000) width = 10000;
    // min and max count from 1 and may reach far past the drawn columns: min="2" max="16384" sets
    // the indexes 1 to 15 only, which is all baseWidths has room for.
    for (int64_t c = lo - 1; c <= hi - 1 && c < kDrawnColumns; ++c) {
      // The first entry that covers a column wins. A stored width is at least 5, so 0 can mean
      // "not set"; a width of 10 is stored as 75.
      if (grid.baseWidths[c] <= 0) grid.baseWidths[c] = static_cast<float>(width * 7 + 5);
    }
  }
}

// Adds one cell to the grid, or to shared when its text is in the shared strings part. A cell
// whose reference is absent or beyond the parsed columns is dropped.
void ReadCell(std::string_view tag, std::string_view content, int32_t row, std::vector<SharedRef>& shared,
              const Styles& styles, SheetGrid& grid) {
  int32_t column = ColumnOf(GetXmlAttribute(tag, "r"));
  if (column < 0) return;
  std::string type = GetXmlAttribute(tag, "t");
  TableCell cell;
  if (type == "inlineStr") {
    cell.text = JoinedTexts(FirstElementContent(content, "<is>", "<is ", "</is>"));
  } else {
    std::string value;
    XmlElement v;
    if (FindElement(content, 0, "<v>", "<v ", "</v>", false, v)) value = DecodedValue(v.content);
    if (type == "s") {
      int64_t index;
      // For this type the value is an index, not text. Nothing goes into the grid yet, and a
      // negative or unreadable index leaves the cell out.
      if (ParseXmlInteger(value, index) && index >= 0) shared.push_back({row, column, static_cast<size_t>(index)});
      return;
    } else if (type == "e") {
      cell.text = CellText(value);
      cell.align = 2;
    } else if (type == "b") {
      cell.text = value == "1" ? L"TRUE" : L"FALSE";
      cell.align = 2;
    } else if (type == "str") {
      cell.text = CellText(value);
    } else {
      // An id of -1 tells FormatSheetNumber that the cell has no valid style.
      int64_t style, id = -1;
      if (ParseXmlInteger(GetXmlAttribute(tag, "s"), style) && style >= 0 &&
          style < static_cast<int64_t>(styles.cellFormats.size()))
        id = styles.cellFormats[static_cast<size_t>(style)];
      SheetNumberText number = FormatSheetNumber(value, id, styles.formats);
      cell.text = number.text;
      cell.align = 1;
      // minWidths has only kDrawnColumns entries while column may be as high as 63, so the range
      // check must come first.
      if (number.date && column < kDrawnColumns && grid.minWidths[column] < 92) grid.minWidths[column] = 92;
    }
  }
  // Empty text is not stored, because operator[] would create the entry and make an empty sheet
  // look filled.
  if (!cell.text.empty()) grid.cells[row][column] = std::move(cell);
}

// `prefix`: the text is the start of the part only; `complete` then tells whether it held all that is read.
void ReadSheet(std::string_view sheet, bool prefix, std::vector<SharedRef>& shared, const Styles& styles,
               SheetGrid& grid, bool& complete) {
  // A whole part is complete from the start. A prefix becomes complete only when it holds the end
  // of sheetData or the whole of the last row element wanted; otherwise the caller discards the
  // result and reads the full part.
  complete = !prefix;
  ReadColumnWidths(sheet, grid);
  size_t begin = sheet.find("<sheetData");
  if (begin == std::string_view::npos) return;
  size_t end = sheet.find("</sheetData>", begin);
  if (end != std::string_view::npos) complete = true;
  std::string_view data = sheet.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
  size_t pos = 0;
  for (int count = 1; count <= kRowTags && (pos = data.find("<row ", pos)) != std::string_view::npos; ++count) {
    CountWork(1);
    std::string_view tag = XmlTagAt(data, pos);
    pos += tag.size();
    int64_t r;
    // A missing or invalid r falls back to the number of row elements met so far: the third
    // element goes to row 3, but with r="10" it goes to row 10.
    int32_t row = ParseXmlInteger(GetXmlAttribute(tag, "r"), r) && r >= 1 && r <= 0x7FFFFFFF ? static_cast<int32_t>(r)
                                                                                             : count;
    double ht;
    if (ParseXmlNumber(GetXmlAttribute(tag, "ht"), ht)) {
      if (ht < 0) ht = 0;
      if (ht > 10000) ht = 10000;
      // A height of 15 is stored as 20.
      grid.rowHeights[row] = static_cast<float>(ht * 4 / 3);
    }
    if (XmlTagSelfClosing(tag)) {
      if (count == kRowTags) complete = true;
      continue;
    }
    size_t close = data.find("</row>", pos);
    // The last row counts only with its close tag in view, since a prefix may end in the middle of
    // its cells.
    if (count == kRowTags && close != std::string_view::npos) complete = true;
    std::string_view cells = data.substr(pos, close == std::string_view::npos ? std::string_view::npos : close - pos);
    pos = close == std::string_view::npos ? data.size() : close + 6;
    size_t at = 0;
    while ((at = cells.find("<c ", at)) != std::string_view::npos) {
      CountWork(1);
      std::string_view ctag = XmlTagAt(cells, at);
      at += ctag.size();
      // A self-closing cell carries at most a style and has no value to show.
      if (XmlTagSelfClosing(ctag)) continue;
      size_t cend = cells.find("</c>", at);
      std::string_view content = cells.substr(at, cend == std::string_view::npos ? std::string_view::npos : cend - at);
      ReadCell(ctag, content, row, shared, styles, grid);
      // The unclosed cell took everything that was left. If a prefix was cut here, its row is
      // unclosed too, so complete stays false and the partial text is thrown away.
      if (cend == std::string_view::npos) break;
      at = cend + 4;
    }
  }
}

// Fills the t="s" cells from the shared strings part (read here, after the sheet's bytes are gone).
void ResolveSharedCells(ZipArchive& zip, const std::vector<SharedRef>& refs, SheetGrid& grid) {
  // A missing or oversized strings part leaves these cells out. A sheet made of nothing else then
  // stays empty, and ReadXlsxGrid goes on to the next one.
  if (refs.empty()) return;
  ZipEntryBytes part = ReadZipEntry(zip, "xl/sharedStrings.xml", kSharedStringsPartMax);
  if (!part.ok) return;
  std::map<size_t, std::wstring> strings = PickSharedStrings(part.bytes, refs);
  // The picked strings are copies, so the part's bytes, up to 64 MiB, can be released before the
  // grid is filled.
  part = ZipEntryBytes();
  for (const SharedRef& r : refs) {
    auto it = strings.find(r.index);
    if (it == strings.end() || it->second.empty()) continue;
    TableCell& cell = grid.cells[r.row][r.column];
    cell.text = it->second;
    cell.align = 0;
  }
}

}  // namespace

// grid is left untouched when the package does not open; after that it is reset before any sheet
// is read. Once the archive is open, every path must reach ZipEnd, so the loop is left by break
// and not by return.
bool ReadXlsxGrid(const unsigned char* data, size_t size, SheetGrid& grid) {
  ZipArchive zip;
  if (!ZipOpenMemory(zip, data, size)) return false;
  std::string workbook = ReadZipEntry(zip, "xl/workbook.xml", 4 * kMiB).bytes;
  std::string rels = ReadZipEntry(zip, "xl/_rels/workbook.xml.rels", 4 * kMiB).bytes;
  std::string stylesXml = ReadZipEntry(zip, "xl/styles.xml", 16 * kMiB).bytes;
  std::vector<std::string> paths = SheetPaths(workbook, rels);
  // Without usable workbook or relationship data, the customary name of the first sheet is tried.
  if (paths.empty()) paths.push_back("xl/worksheets/sheet1.xml");
  Styles styles = ReadStyles(stylesXml);
  grid = SheetGrid();
  grid.baseWidths.assign(kDrawnColumns, 0.0f);
  grid.minWidths.assign(kDrawnColumns, 0.0f);
  bool found = false;
  for (const std::string& path : paths) {
    if (WorkStopped()) break;
    // The sheet's first bytes usually hold the rows read; the whole part only when they do not.
    long long index = ZipLocate(zip, path.data(), path.size());
    const ZipEntryStat* stat = index < 0 ? nullptr : ZipStat(zip, static_cast<size_t>(index));
    // A listed sheet that is missing from the package or too large is passed over, and the next
    // one gets its turn.
    if (!stat || stat->size > kSheetMax) continue;
    std::vector<SharedRef> shared;
    bool complete = false;
    if (stat->size > kSheetPrefix) {
      std::string bytes;
      if (ZipExtractPrefix(zip, static_cast<size_t>(index), kSheetPrefix, bytes)) {
        // ReadSheet also changes widths and row heights, and a column keeps the first width it
        // gets. The copy removes all traces of an incomplete prefix before the full read.
        SheetGrid before = grid;
        grid.cells.clear();
        ReadSheet(bytes, true, shared, styles, grid, complete);
        if (!complete) {
          grid = before;
          shared.clear();
        }
      }
    }
    // Also taken by small sheets and after a failed prefix extraction, since complete is still
    // false in both cases.
    if (!complete) {
      ZipEntryBytes sheet = ReadZipEntry(zip, path, kSheetMax);
      if (!sheet.ok || sheet.bytes.empty()) continue;
      grid.cells.clear();
      ReadSheet(sheet.bytes, false, shared, styles, grid, complete);
    }
    ResolveSharedCells(zip, shared, grid);
    if (!grid.cells.empty()) {
      found = true;
      break;
    }
  }
  ZipEnd(zip);
  if (!found) grid.cells.clear();
  return found;
}
