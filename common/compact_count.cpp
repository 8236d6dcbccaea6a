/*
 * Formats counts with integer arithmetic, so a decimal is cut and not rounded; the compact form
 * picks the unit by size and leaves the division to the scaled form.
 */
#include "common/compact_count.h"

std::wstring FormatGroupedCount(uint64_t count) {
  std::wstring digits = std::to_wstring(count);
  std::wstring out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1 and
    // i = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(L',');
    out.push_back(digits[i]);
  }
  return out;
}

std::wstring FormatScaledCount(uint64_t count, uint64_t unit) {
  if (unit == 0) return std::to_wstring(count);
  std::wstring out = std::to_wstring(count / unit);
  uint64_t tenth = unit / 10;
  uint64_t rest = count % unit;
  // A zero decimal is dropped: 12040 in 1000s leaves 40, below the tenth of 100, and gives "12".
  if (tenth > 0 && rest >= tenth) {
    out.push_back(L'.');
    out.push_back(static_cast<wchar_t>(L'0' + rest / tenth));
  }
  return out;
}

std::wstring FormatCompactCount(uint64_t count, bool chinese) {
  if (chinese) {
    if (count < 10000ull) return FormatGroupedCount(count);
    if (count < 100000000ull) return FormatScaledCount(count, 10000ull) + L"\u4E07";
    return FormatScaledCount(count, 100000000ull) + L"\u4EBF";
  }
  if (count < 1000ull) return FormatGroupedCount(count);
  if (count < 1000000ull) return FormatScaledCount(count, 1000ull) + L"k";
  if (count < 1000000000ull) return FormatScaledCount(count, 1000000ull) + L"M";
  return FormatScaledCount(count, 1000000000ull) + L"B";
}
