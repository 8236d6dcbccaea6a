/*
 * Writes 32 digest bytes as hex text and reduces other text to the same alphabet, so the two can
 * be compared as plain strings.
 */
#include "common/hex_digest.h"

std::wstring FormatDigestHex(const uint8_t digest[32]) {
  static const char kHex[] = "0123456789ABCDEF";
  std::wstring out;
  for (int i = 0; i < 32; ++i) {
    // 0x3A gives '3', then 'A'.
    out.push_back(static_cast<wchar_t>(kHex[digest[i] >> 4]));
    out.push_back(static_cast<wchar_t>(kHex[digest[i] & 15]));
  }
  return out;
}

// The length is not checked: "ab-12 g" gives "AB12".
std::wstring NormalizeHexDigest(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c >= L'0' && c <= L'9') out.push_back(c);
    else if (c >= L'a' && c <= L'f') out.push_back(static_cast<wchar_t>(c - L'a' + L'A'));
    else if (c >= L'A' && c <= L'F') out.push_back(c);
  }
  return out;
}
