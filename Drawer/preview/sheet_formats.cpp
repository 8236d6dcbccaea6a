/*
 * Turns the value text of a numeric cell into the text a preview shows. FormatSheetNumber picks
 * date, time, percentage or plain number from the format id and its declared code, then passes the
 * value to FormatSheetDate, FormatSheetTime or Printf. Built-in date and time ids win over a
 * declared code.
 */
#include "Drawer/preview/sheet_formats.h"

#include <cmath>
#include <cstdio>

#include "Drawer/preview/xml_scan.h"
#include "Drawer/search/document_text.h"
#include "common/utf.h"

namespace {

std::wstring Printf(const char* format, double v) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, format, v);
  if (n < 0) return std::wstring();
  std::wstring w;
  // snprintf returns the length it wanted, which can exceed the buffer, so the copy stops at the
  // 63 characters that can be stored.
  for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i) w.push_back(static_cast<wchar_t>(buffer[i]));
  return w;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Counts from 0000-03-01 so that a leap day ends its shifted year. Day 0 becomes 719468, which
  // is era 4, shifted year 1969, day 306, and comes out as 1970-01-01.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

bool IsBuiltInDate(int64_t id) {
  return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}
// Time-of-day and duration formats (h:mm AM/PM, h:mm:ss, mm:ss, [h]:mm:ss, mmss.0).
bool IsBuiltInTime(int64_t id) { return (id >= 18 && id <= 21) || (id >= 45 && id <= 47); }

// Drops literal text so that its letters are not taken for format letters: 0 "days" leaves no d
// behind.
std::string WithoutQuoted(const std::string& code) {
  std::string out;
  bool quoted = false;
  for (char c : code) {
    if (c == '"') quoted = !quoted;
    else if (!quoted) out.push_back(c);
  }
  return out;
}

}  // namespace

std::wstring PadNumber(uint64_t value, int width) {
  std::wstring s;
  do {
    s.insert(s.begin(), static_cast<wchar_t>(L'0' + value % 10));
    value /= 10;
  } while (value > 0);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), L'0');
  return s;
}

std::wstring FormatSheetDate(double v) {
  // Far outside years 1..9999 (and clear of integer overflow).
  if (!std::isfinite(v) || v < -1e7 || v > 1e7) return Printf("%.6g", v);
  double whole = std::floor(v);
  double f = v - whole;
  int64_t y;
  unsigned m, d;
  // 25569 days lie between day 0 and 1970-01-01; 45292 becomes 19723, which is 2024-01-01.
  CivilFromDays(static_cast<int64_t>(whole) - 25569, y, m, d);
  if (y < 1 || y > 9999) return Printf("%.6g", v);
  std::wstring s = PadNumber(static_cast<uint64_t>(y), 4) + L"-" + PadNumber(m, 2) + L"-" + PadNumber(d, 2);
  int64_t minutes = static_cast<int64_t>(f * 1440 + 0.5);
  // Rounded minutes of 0 or 1440 add no time, so 24:00 cannot appear.
  if (minutes >= 1 && minutes <= 1439) s += L" " + PadNumber(minutes / 60, 2) + L":" + PadNumber(minutes % 60, 2);
  return s;
}

std::wstring FormatSheetTime(double v) {
  if (!std::isfinite(v)) return Printf("%.6g", v);
  double f = v - std::floor(v);
  int64_t s = static_cast<int64_t>(f * 86400 + 0.5);
  // A fraction just under 1 rounds to 86400; the cap shows 23:59:59 instead of 24:00:00.
  if (s > 86399) s = 86399;
  if (s < 0) s = 0;
  return PadNumber(s / 3600, 2) + L":" + PadNumber(s / 60 % 60, 2) + L":" + PadNumber(s % 60, 2);
}

SheetNumberText FormatSheetNumber(const std::string& value, int64_t id, const std::map<int64_t, std::string>& formats) {
  SheetNumberText out;
  double v = 0;
  if (!value.empty() && !ParseXmlNumber(value, v)) {
    out.text = Utf8ToWide(value.data(), value.size());
    return out;
  }
  auto declared = formats.find(id);
  std::string code;
  // Entities are decoded first, because a quote may be written as one and WithoutQuoted has to see
  // it.
  if (declared != formats.end()) code = WithoutQuoted(DecodeEntities(declared->second));
  if (id >= 0 && id <= 58 && IsBuiltInDate(id)) {
    out.date = true;
  } else if (id >= 0 && id <= 58 && IsBuiltInTime(id)) {
    out.text = FormatSheetTime(v);
    return out;
  } else if (declared != formats.end() && code.find_first_of("yYdD") != std::string::npos) {
    // Tested before the hour letters, so a code such as yyyy-mm-dd hh:mm keeps its date.
    out.date = true;
  } else if (declared != formats.end() && code.find_first_of("hH") != std::string::npos) {
    out.text = FormatSheetTime(v);
    return out;
  } else if (id == 9 || id == 10 || (declared != formats.end() && code.find('%') != std::string::npos)) {
    out.text = Printf("%g", v * 100) + L"%";
    return out;
  } else {
    out.text = Printf("%.10g", v);
    return out;
  }
  out.text = FormatSheetDate(v);
  return out;
}
