// The sheet model: delimited text, workbook packages, cell formats and the grid layout.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Drawer/preview/sheet_formats.h"
#include "Drawer/preview/sheet_grid.h"
#include "Drawer/preview/xlsx_reader.h"
#include "Drawer/preview/xml_scan.h"
#include "Drawer/search/work_stop.h"
#include "tests/Drawer/preview/preview_fixtures.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {

// Feeds bytes held in memory to the delimited text and workbook readers and checks the SheetGrid
// they fill, then checks the number formats and the pixel layout made from such a grid. Most
// workbook tests zip their XML parts with BuildZip, and one loads a saved file. Both readers store
// cells by row, then column, but delimited rows start at 0 while workbook rows keep their sheet
// numbers from 1; columns start at 0 in both. Each test starts from a fresh grid, because a reader
// adds to the grid it is given, even from a sheet it then passes over.
SheetGrid Delimited(const std::string& bytes, bool tabs = false) {
  SheetGrid grid;
  ParseDelimitedTable(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), tabs, grid);
  return grid;
}

std::wstring Cell(const SheetGrid& grid, int row, int column) {
  auto r = grid.cells.find(row);
  if (r == grid.cells.end()) return L"<none>";
  auto c = r->second.find(column);
  return c == r->second.end() ? L"<none>" : c->second.text;
}

// at() throws when the cell is missing, so a lost cell fails the test instead of passing as
// alignment 0. The tests below expect 0 for text, 1 for numbers and dates, and 2 for booleans.
int Align(const SheetGrid& grid, int row, int column) { return grid.cells.at(row).at(column).align; }

}  // namespace

TEST(XmlScan, AttributeNeedsTheBlankBeforeItsName) {
  // "r:id" is also the tail of "xr:id", so a plain substring search would stop at the first
  // attribute and give 5.
  EXPECT_EQ(GetXmlAttribute("<sheet xr:id=\"5\" r:id=\"7\"/>", "r:id"), "7");
  // Values in single quotes and values whose closing quote is missing both read as empty. Entities
  // come back still encoded, so decoding is left to the caller.
  EXPECT_EQ(GetXmlAttribute("<sheet name='x'/>", "name"), "");
  EXPECT_EQ(GetXmlAttribute("<sheet name=\"open", "name"), "");
  EXPECT_EQ(GetXmlAttribute("<c r=\"B2\" s=\"&amp;\">", "s"), "&amp;");
}

TEST(XmlScan, NumbersAreStrict) {
  // The whole text must be a finite decimal number. "1e999" is well formed but overflows a double,
  // and a leading blank, a hex prefix or a leftover character as in "5-" is refused rather than
  // partly read.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"12", true}, {"-1.5e3", true}, {".5", true}, {"nan", false}, {"inf", false}, {"1e999", false},
               {" 1", false}, {"0x10", false}, {"", false}, {"1.2.3", false}, {"5-", false}};
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(ParseXmlNumber(c.text, v), c.ok) << c.text;
  }
}

TEST(DelimitedTable, PicksTheDelimiterAndUnquotes) {
  // The first line has two semicolons and no comma, so the semicolon wins and the comma in "e,x"
  // is plain text.
  SheetGrid semi = Delimited("a;b;c\nd;e,x;f\n");
  EXPECT_EQ(Cell(semi, 1, 1), L"e,x");
  // With one of each the comma is taken, which leaves "a;b" as a single cell.
  SheetGrid even = Delimited("a;b,c\n");
  EXPECT_EQ(Cell(even, 0, 0), L"a;b");
  // A doubled quote inside a quoted field stands for one quote. In a field that did not open with
  // a quote, the character is kept as it is.
  SheetGrid quoted = Delimited("\"x\"\"y\",a\"b\n");
  EXPECT_EQ(Cell(quoted, 0, 0), L"x\"y");
  EXPECT_EQ(Cell(quoted, 0, 1), L"a\"b");
  // The tabs flag fixes the delimiter, so the comma stays inside the first cell and "c" is column
  // 1.
  SheetGrid tabs = Delimited("a,b\tc\n", true);
  EXPECT_EQ(Cell(tabs, 0, 1), L"c");
  // A line break inside quotes becomes a blank and does not end the row. The later \r\n counts as
  // one break, so "next" lands in row 1, not row 2.
  SheetGrid multiline = Delimited("\"one\ntwo\",x\r\nnext,y\r\n");
  EXPECT_EQ(Cell(multiline, 0, 0), L"one two");
  EXPECT_EQ(Cell(multiline, 1, 0), L"next");
}

TEST(DelimitedTable, RowsFromZeroAtMost128AndTheUnendedLastLineDropped) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "r" + std::to_string(i) + ",v\n";
  SheetGrid grid = Delimited(lines);
  EXPECT_EQ(grid.cells.size(), 128u);
  EXPECT_EQ(Cell(grid, 0, 0), L"r0");
  EXPECT_EQ(Cell(grid, 127, 0), L"r127");
  // Once a line has ended, trailing text without a break is taken as incomplete, so "e,f" is
  // dropped and two rows remain. Text with no break at all is still kept from 4 bytes up.
  SheetGrid cut = Delimited("a,b\nc,d\ne,f");
  EXPECT_EQ(cut.cells.size(), 2u);
  EXPECT_EQ(Cell(Delimited("abc"), 0, 0), L"<none>");  // under 4 bytes, no break: nothing
  EXPECT_EQ(Cell(Delimited("abcd"), 0, 0), L"abcd");
}

TEST(DelimitedTable, DecodesByteOrderMarks) {
  // The byte order mark has to be removed before the first cell is cut, or that cell would read as
  // U+FEFF followed by "name".
  SheetGrid bom = Delimited("\xEF\xBB\xBFname,\xE4\xB8\xAD\n");
  EXPECT_EQ(Cell(bom, 0, 0), L"name");
  EXPECT_EQ(Cell(bom, 0, 1), L"\u4E2D");
  std::string utf16("\xFF\xFE", 2);
  // Writes each unit low byte first, so U+4E2D becomes 2D 4E. For 'x' the high byte is zero; the
  // braces append exactly two characters, so that zero is kept, and Delimited passes size(), which
  // counts it.
  for (wchar_t c : std::wstring(L"x,\u4E2D\n")) utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  SheetGrid wide = Delimited(utf16);
  EXPECT_EQ(Cell(wide, 0, 1), L"\u4E2D");
}

TEST(DelimitedTable, NumbersDatesAndTimesAlignRight) {
  // A date needs exactly three parts: "2024-01" has too few and "1-2-3-4" too many. A currency
  // sign may lead and a percent sign may follow, but "$" without a digit is text.
  const struct {
    const wchar_t* text;
    bool right;
  } cases[] = {{L"$1,234.50", true}, {L"2024-01-31", true}, {L"12:30", true}, {L"5-", false}, {L"-3.5", true},
               {L"12:30:15", true}, {L"\u00A5 88", true},  {L"1.2.3", false}, {L"2024-01", false}, {L"abc", false},
               {L"45%", true},      {L"", false},          {L"$", false},     {L"1-2-3-4", false}};
  for (const auto& c : cases) EXPECT_EQ(LooksNumeric(c.text), c.right) << c.text;
  // The amount is quoted because it holds a comma; unquoted it would split into "$1" and "234.50".
  SheetGrid grid = Delimited("\"$1,234.50\",name\n");
  EXPECT_EQ(Align(grid, 0, 0), 1);
  EXPECT_EQ(Align(grid, 0, 1), 0);
}

TEST(DelimitedTable, WidthEstimatesAndLongCells) {
  std::string longCell(600, 'x');
  // The last cell holds two Chinese characters, each counted as 1.8 ordinary ones, which gives
  // 41.36 and needs no clamp. The 600-character cell meets two separate limits: its column stops
  // at 190 and its text at 512 characters.
  SheetGrid grid = Delimited("ab," + longCell + ",\xE4\xB8\xAD\xE4\xB8\xAD\n");
  ASSERT_EQ(grid.baseWidths.size(), 3u);
  EXPECT_FLOAT_EQ(grid.baseWidths[0], 36.0f);          // 2 x 7.6 + 14 clamps up
  EXPECT_FLOAT_EQ(grid.baseWidths[1], 190.0f);         // clamps down
  EXPECT_NEAR(grid.baseWidths[2], 2 * 1.8 * 7.6 + 14, 1e-4);
  EXPECT_EQ(Cell(grid, 0, 1).size(), 512u);
}

TEST(SheetFormats, NumbersDatesTimesAndPercentages) {
  // Format codes are kept as they stand in the XML, entities included. In 166 the letters of
  // "days" are quoted literal text, so 2.5 must stay a number although d, y and s also occur in
  // date codes.
  std::map<int64_t, std::string> declared = {{164, "yyyy/mm/dd"}, {165, "[h]:mm"}, {166, "0.00&quot; days&quot;"},
                                             {167, "0.0%"}};
  // The whole part of a value counts days and the fraction is the time: 45000.5 adds 12:00, and
  // 1.75 as a time drops the day and shows 18:00:00. Text that is no finite number comes back
  // unchanged. 3000000 is shown as a number yet keeps its date flag, so the flag follows the
  // format and not the text.
  const struct {
    const char* value;
    int64_t id;
    const wchar_t* text;
    bool date;
  } cases[] = {
      {"45000.5", 14, L"2023-03-15 12:00", true}, {"45000", 14, L"2023-03-15", true},
      {"0.256", 10, L"25.6%", false},              {"0.1", -1, L"0.1", false},
      {"", -1, L"0", false},                       {"0.5208333333", 20, L"12:30:00", false},
      {"1.75", 46, L"18:00:00", false},            {"0.0104166667", 45, L"00:15:00", false},
      {"45000", 164, L"2023-03-15", true},         {"0.5", 165, L"12:00:00", false},
      {"2.5", 166, L"2.5", false},                 {"0.125", 167, L"12.5%", false},
      {"nan", -1, L"nan", false},                  {"1e400", 14, L"1e400", false},
      {"3000000", 14, L"3e+06", true},             {"12345.678901234", 0, L"12345.6789", false},
  };
  for (const auto& c : cases) {
    SheetNumberText t = FormatSheetNumber(c.value, c.id, declared);
    EXPECT_EQ(t.text, c.text) << c.value << " id " << c.id;
    EXPECT_EQ(t.date, c.date) << c.value << " id " << c.id;
  }
  // Day 0 is 1899-12-30, so 2 is 1 January 1900, 33 is 1 February, and 28 days later 61 is 1
  // March.
  EXPECT_EQ(FormatSheetDate(61), L"1900-03-01");
  EXPECT_EQ(FormatSheetDate(0.999999), L"1899-12-30");  // rounds to 24:00: no time part
  EXPECT_EQ(PadNumber(7, 3), L"007");
}

TEST(XlsxReader, SkipsAnEmptyFirstSheetAndKeepsSharedStringsInPlace) {
  // The relationships are listed in the opposite order to the sheets, so a sheet finds its part by
  // Id and not by position. A target with a leading slash starts at the package root; the other is
  // relative to xl/.
  std::vector<ZipMember> package = {
      {"xl/workbook.xml", "<workbook><sheets><sheet name=\"E\" r:id=\"rId1\"/><sheet name=\"D\" r:id=\"rId2\"/>"
                          "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId2\" Target=\"/xl/worksheets/data.xml\"/>"
                                     "<Relationship Id=\"rId1\" Target=\"worksheets/empty.xml\"/></Relationships>"},
      {"xl/sharedStrings.xml", "<sst><si><t>first</t></si><si/><si><r><t>th</t></r><r><t>ird</t></r></si></sst>"},
      {"xl/styles.xml", "<styleSheet><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>"
                        "</styleSheet>"},
      {"xl/worksheets/empty.xml", "<worksheet><cols><col min=\"1\" max=\"2\" width=\"20\"/></cols><sheetData/>"
                                  "</worksheet>"},
      {"xl/worksheets/data.xml",
       "<worksheet><sheetData><row r=\"1\" ht=\"30\"><c r=\"A1\" t=\"s\"><v>2</v></c><c r=\"B1\" s=\"1\"><v>45000</v></c>"
       "<c r=\"C1\" t=\"b\"><v>0</v></c><c r=\"D1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"E1\" t=\"inlineStr\"><is><t>in"
       "</t></is></c><c r=\"F1\"/><c r=\"AZ1\"><v>9</v></c><c r=\"CZ1\"><v>1</v></c></row><row r=\"2\"/>"
       "<row spans=\"1:2\"><c r=\"A3\" t=\"s\"><v>7</v></c><c r=\"b3\" t=\"str\"><v>a&amp;b</v></c></row></sheetData>"
       "</worksheet>"}};
  std::string bytes = BuildZip(package);
  SheetGrid grid;
  ASSERT_TRUE(ReadXlsxGrid(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), grid));
  // The empty <si/> still takes index 1, so index 2 is the third string, joined from its two runs.
  // Skipping the empty entry would shift each later index.
  EXPECT_EQ(Cell(grid, 1, 0), L"third");
  // s="1" picks the second xf, whose format 14 turns 45000 into a date; the cell itself does not
  // say it is one.
  EXPECT_EQ(Cell(grid, 1, 1), L"2023-03-15");
  EXPECT_EQ(Align(grid, 1, 1), 1);
  EXPECT_EQ(Cell(grid, 1, 2), L"FALSE");
  EXPECT_EQ(Align(grid, 1, 2), 2);
  EXPECT_EQ(Cell(grid, 1, 3), L"#DIV/0!");
  EXPECT_EQ(Cell(grid, 1, 4), L"in");
  // AZ is 1 x 26 + 25 = 51 counted from 0, and CZ is 3 x 26 + 25 = 103.
  EXPECT_EQ(Cell(grid, 1, 51), L"9");       // parsed past P
  EXPECT_EQ(Cell(grid, 1, 103), L"<none>");  // past column 64
  EXPECT_EQ(Cell(grid, 3, 0), L"<none>");   // shared string 7 does not exist
  EXPECT_EQ(Cell(grid, 3, 1), L"a&b");      // row without r: the running count of row tags
  // Heights are given in points and stored in pixels: 30 x 4/3 = 40.
  EXPECT_FLOAT_EQ(grid.rowHeights.at(1), 40.0f);
  EXPECT_FLOAT_EQ(grid.baseWidths[0], 145.0f);  // from the empty sheet tried first
  EXPECT_FLOAT_EQ(grid.minWidths[1], 92.0f);
  // The width list keeps 16 entries even though a cell was stored at column 51, so code that
  // indexes it by a cell's column must check the range first.
  ASSERT_EQ(grid.baseWidths.size(), 16u);
}

TEST(XlsxReader, TriesFiveSheetsAtMost) {
  std::string sheets, rels;
  std::vector<ZipMember> package;
  // Sheets 1 to 5 are empty and only the sixth has a cell, so the read fails because the search
  // ends before reaching it.
  for (int i = 1; i <= 6; ++i) {
    std::string n = std::to_string(i);
    sheets += "<sheet r:id=\"r" + n + "\"/>";
    rels += "<Relationship Id=\"r" + n + "\" Target=\"worksheets/s" + n + ".xml\"/>";
    package.push_back({"xl/worksheets/s" + n + ".xml",
                       i == 6 ? "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" : "<sheetData/>"});
  }
  package.push_back({"xl/workbook.xml", sheets});
  package.push_back({"xl/_rels/workbook.xml.rels", rels});
  std::string bytes = BuildZip(package);
  SheetGrid grid;
  EXPECT_FALSE(ReadXlsxGrid(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), grid));
}

TEST(XlsxReader, LargeSheetsReadTheirStartOrTheWholePart) {
  // The package has no workbook part, so these reads also show that sheet1.xml is found without
  // one.
  auto package = [](const std::string& rows) {
    return BuildZip({{"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}});
  };
  auto read = [](const std::string& bytes, SheetGrid& grid) {
    return ReadXlsxGrid(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), grid);
  };
  std::string rows;
  // Each cell claims to be A1 whatever its row, so 64 separate rows can only come from the row
  // tags.
  for (int r = 1; r <= 70; ++r) rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A1\"><v>" + std::to_string(r) + "</v></c></row>";
  // Makes the part larger than 2 MiB. Had the reader gone on into this padding, row 9 would have
  // gained a height.
  std::string padding;
  while (padding.size() < (2u << 20)) padding += "<row r=\"9\" ht=\"50\"><c r=\"B9\"><v>0</v></c></row>";
  SheetGrid grid;
  ASSERT_TRUE(read(package(rows + padding), grid));
  EXPECT_EQ(grid.cells.size(), 64u);  // 64 row tags, all in the first bytes
  EXPECT_EQ(grid.rowHeights.count(9), 0u);
  // The ZZ cells lie past the column limit and leave nothing in the grid, but they keep row 1 open
  // for 1.5 MiB. A5 and B2 stand behind them, so both are found only when the whole part is read.
  std::string wide = "<row r=\"1\">";
  while (wide.size() < (3u << 19)) wide += "<c r=\"ZZ1\"><v>7</v></c>";
  wide += "<c r=\"A1\"><v>5</v></c></row><row r=\"2\"><c r=\"B2\"><v>6</v></c></row>";
  ASSERT_TRUE(read(package(wide), grid));  // the first row runs past the first MiB
  EXPECT_EQ(Cell(grid, 1, 0), L"5");
  EXPECT_EQ(Cell(grid, 2, 1), L"6");
}

TEST(XlsxReader, ReadsTheLibreOfficeWorkbook) {
  std::string bytes = previewtest::Fixture("sheet.xlsx");
  ASSERT_FALSE(bytes.empty());
  SheetGrid grid;
  ASSERT_TRUE(ReadXlsxGrid(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), grid));
  EXPECT_EQ(Cell(grid, 1, 0), L"Item");
  EXPECT_EQ(Cell(grid, 2, 0), L"Ferry tickets");
  EXPECT_EQ(Cell(grid, 2, 1), L"2023-03-15");
  EXPECT_EQ(Cell(grid, 2, 2), L"25.6%");
  EXPECT_EQ(Cell(grid, 2, 3), L"1200");
  EXPECT_EQ(Cell(grid, 2, 4), L"TRUE");
  EXPECT_EQ(grid.cells.size(), 5u);
}

TEST(SheetLayout, FitsRowsAndColumnsAndTrimsEmptyEdges) {
  SheetGrid grid;
  // Zero means that no width was declared for the column.
  grid.baseWidths.assign(16, 0.0f);
  grid.minWidths.assign(16, 0.0f);
  for (int r = 1; r <= 64; ++r) grid.cells[r][0] = {L"x", 0};
  grid.cells[2][3] = {L"", 0};  // an empty text is no ink
  SheetLayout layout;
  // 40 rows need only 820 of the 2000 pixels, so here a row limit ends the layout. With a height
  // of 100 below, the space runs out first.
  ASSERT_TRUE(LayoutSheetGrid(grid, 520, 2000, layout));
  EXPECT_EQ(layout.rows.size(), 40u);
  EXPECT_EQ(layout.columnWidths.size(), 1u);  // the empty columns are trimmed
  EXPECT_EQ(layout.R, 30.0f);
  EXPECT_EQ(layout.B, 40 * 20 + 20);
  ASSERT_TRUE(LayoutSheetGrid(grid, 520, 100, layout));
  EXPECT_EQ(layout.rows.size(), 4u);  // 20 + 4 x 20 = 100
  EXPECT_EQ(layout.B, 100);
  // 129 / 520 is about 0.248 of the width used above, just below the limit.
  EXPECT_FALSE(LayoutSheetGrid(grid, 129, 400, layout));  // Q under 0.25
  grid.cells.clear();
  grid.cells[1][0] = {L"a", 0};
  // Column 1 has no text but lies between two that do, so it stays and three columns remain. Row 2
  // holds only an empty text at the edge and is trimmed.
  grid.cells[1][2] = {L"c", 0};
  grid.cells[2][1] = {L"", 0};
  grid.rowHeights[1] = 2;  // clamped to 14
  ASSERT_TRUE(LayoutSheetGrid(grid, 1040, 800, layout));
  EXPECT_EQ(layout.rows.size(), 1u);
  EXPECT_EQ(layout.columnWidths.size(), 3u);
  EXPECT_EQ(layout.B, 80);  // a 28-pixel row is shorter than the 40-pixel header band: twice the band
  EXPECT_EQ(ColumnLetters(25), L"Z");
  EXPECT_EQ(ColumnLetters(26), L"AA");
  // There are 26 + 26 x 26 = 702 names of one or two letters, so 701 is the last before three are
  // needed.
  EXPECT_EQ(ColumnLetters(701), L"ZZ");
}

TEST(XlsxReader, StopsOnceItsGenerationMovesOn) {
  std::string bytes = BuildZip({{"xl/worksheets/sheet1.xml",
                                 "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>"}});
  std::atomic<uint64_t> current{5};
  for (uint64_t watched : {5u, 6u}) {
    // ReadXlsxGrid takes no stop argument, so the watch works by being alive during the call. The
    // bytes are the same both times; only the watched number, equal to current or not, decides the
    // result.
    WorkGenerationWatch watch(&current, watched);
    SheetGrid grid;
    EXPECT_EQ(ReadXlsxGrid(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), grid), watched == 5);
  }
}

TEST(XlsxReader, CellsKeep512CharactersAndSharedStringsPastAMillionShow) {
  const std::string huge(2 << 20, 'x');
  std::string strings = "<sst><si><t>" + huge + "</t></si>";
  // The huge string holds index 0, so each number in the loop is also that string's index. The
  // last one is 1000005, which puts 1000006 just past the end.
  for (int i = 1; i <= 1000005; ++i) strings += "<si><t>s" + std::to_string(i) + "</t></si>";
  strings += "</sst>";
  std::string bytes = BuildZip(
      {{"xl/sharedStrings.xml", strings},
       {"xl/worksheets/sheet1.xml",
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + huge + "</t></is></c>"
        "<c r=\"B1\" t=\"str\"><v>" + huge + "</v></c><c r=\"C1\" t=\"s\"><v>0</v></c>"
        "<c r=\"D1\" t=\"s\"><v>1000002</v></c><c r=\"E1\" t=\"s\"><v>1000006</v></c></row></sheetData></worksheet>"}});
  SheetGrid grid;
  ASSERT_TRUE(ReadXlsxGrid(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), grid));
  // The three columns reach the 512 limit by different ways: inline text, a plain string value and
  // a shared string.
  for (int column = 0; column < 3; ++column) EXPECT_EQ(Cell(grid, 1, column), std::wstring(512, L'x')) << column;
  EXPECT_EQ(Cell(grid, 1, 3), L"s1000002");
  EXPECT_EQ(Cell(grid, 1, 4), L"<none>");  // past the last string
}
