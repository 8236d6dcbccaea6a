// SHA-256 digests as text.
#pragma once
#include <cstdint>
#include <string>

// 64 upper-case hexadecimal digits, high nibble first.
std::wstring FormatDigestHex(const uint8_t digest[32]);

// Only the hexadecimal digits of the text, upper-cased; everything else is dropped.
std::wstring NormalizeHexDigest(const std::wstring& text);
