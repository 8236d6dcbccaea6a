// Texts of workbook cells: numbers, percentages, dates and times by their number format.
#pragma once
#include <cstdint>
#include <map>
#include <string>

// Decimal text of value with leading zeros up to width digits.
std::wstring PadNumber(uint64_t value, int width);
// Day number (day 0 = 1899-12-30) as "yyyy-mm-dd", with " hh:mm" when the fraction is not a whole day.
std::wstring FormatSheetDate(double value);
// The fraction of a day as "hh:mm:ss".
std::wstring FormatSheetTime(double value);

struct SheetNumberText {
  std::wstring text;
  bool date = false;  // the column then wants the date width
};
// A numeric cell: v is its value text ("" reads as 0), formatId its style's numFmtId or -1, formats the
// styles part's declared codes (raw, entities not yet decoded). A value that is not a plain number is
// shown as it stands.
SheetNumberText FormatSheetNumber(const std::string& value, int64_t formatId,
                                  const std::map<int64_t, std::string>& formats);
