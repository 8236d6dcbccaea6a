// UTF-8 / UTF-16 conversions shared by every build. std::wstring holds UTF-16 code units on every target.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Invalid input (unpaired surrogates, bad UTF-8) becomes U+FFFD, as the system conversions do.
std::string WideToUtf8(const std::wstring& text);
// The same, appended to what `out` holds.
void AppendWideAsUtf8(std::string& out, const std::wstring& text);
std::wstring Utf8ToWide(const char* bytes, size_t count);
// Utf8ToWide's units written to out, which has room for count units (no byte yields more than
// one); returns the number of units.
size_t Utf8ToUtf16Units(const char* bytes, size_t count, char16_t* out);

// One code point appended in UTF-8.
void AppendUtf8(std::string& out, char32_t c);
// The whole, shortest-form sequence of two to four bytes at the start: its length, with the code
// point in value; 0 when there is none.
size_t DecodeUtf8At(const char* bytes, size_t count, char32_t* value);

// Code page 1252 to UTF-16 (undefined bytes map to the same code point, as the system does).
std::wstring Cp1252ToWide(const char* bytes, size_t count);

// Decodes bytes of a Windows code page to UTF-16. 65001 and 1252 are ours; any other code page
// (the ANSI one among them) goes to the platform, which on the host knows none and yields empty.
std::wstring DecodeCodePage(const char* bytes, size_t count, unsigned codePage);
std::wstring PlatformDecodeCodePage(const char* bytes, size_t count, unsigned codePage);
// The ANSI code page: the system's on Windows, 1252 elsewhere.
unsigned AnsiCodePage();

// The bytes decoded with the given code page, then WideToUtf8; empty when nothing is decoded.
std::string CodePageToUtf8(const char* bytes, size_t count, unsigned codePage);
