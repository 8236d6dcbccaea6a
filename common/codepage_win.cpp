/*
 * Decodes code page bytes with two MultiByteToWideChar calls, the first to size the string and the
 * second to fill it; failure gives an empty string.
 */
#include <windows.h>

#include <climits>

#include "common/utf.h"

std::wstring PlatformDecodeCodePage(const char* bytes, size_t count, unsigned codePage) {
  // The API takes the length as an int.
  if (count > INT_MAX) return std::wstring();
  int n = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(count), out.data(), n);
  return out;
}

unsigned AnsiCodePage() { return GetACP(); }
