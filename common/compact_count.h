// Count texts of the About page.
#pragma once
#include <cstdint>
#include <string>

// Decimal digits with "," between groups of three (1,234,567).
std::wstring FormatGroupedCount(uint64_t count);
// The count in units with at most one truncated decimal (1234 in 1000s: "1.2").
std::wstring FormatScaledCount(uint64_t count, uint64_t unit);
// 12.3k / 4.5M / 1.2B in English, 1.2万 / 3.4亿 in Chinese; small counts grouped.
std::wstring FormatCompactCount(uint64_t count, bool chinese);
