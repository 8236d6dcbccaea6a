// Small text, path and size helpers used all over the drawer; reentrant, callable from any thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Case-insensitive comparison folding only A-Z, as _wcsicmp does in the C locale; <0, 0, >0.
int WideCompareNoCase(const wchar_t* a, const wchar_t* b);
int WideCompareNoCase(const std::wstring& a, const std::wstring& b);
bool WideLessNoCase(const std::wstring& a, const std::wstring& b);
// True when the list holds an entry equal to value by WideCompareNoCase.
bool ContainsNoCase(const std::vector<std::wstring>& list, const std::wstring& value);

// The system's white-space class for UTF-16 code units.
bool IsWideSpace(wchar_t c);
std::wstring TrimWhitespace(const std::wstring& text);

// Replaces every occurrence, left to right, resuming behind each replacement; `pattern` must not be empty.
void ReplaceAll(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement);

// segments[first..end) joined with one back-slash; empty when first >= end.
std::wstring JoinPathSegments(const std::vector<std::wstring>& segments, size_t first, size_t end);

// "%u B", then KB, MB, GB truncated to one decimal.
std::wstring FormatByteSize(uint64_t bytes);

// '/' becomes '\', then trailing back-slashes go while at least 2 characters remain.
std::wstring ToBackslashesNoTrailing(std::wstring text);

void AsciiLowerInPlace(std::string& bytes);
