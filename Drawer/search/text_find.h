// Case-insensitive wide substring search: the system's on Windows, our own case folding elsewhere.
#pragma once
#include <string>

// True when `needle` occurs in `text` ignoring case; an empty needle always occurs.
bool WideContainsNoCase(const std::wstring& text, const std::wstring& needle);

// The neutral form: simple one-to-one lower-case folding of Latin, Greek and Cyrillic letters
// (and the full-width Latin ones), compared unit by unit.
wchar_t FoldWideCase(wchar_t c);
bool WideContainsFolded(const std::wstring& text, const std::wstring& needle);
