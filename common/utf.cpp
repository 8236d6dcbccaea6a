/*
 * Converts between UTF-16, UTF-8 and Windows code pages. Decoding to a string and to a raw buffer
 * share AppendUtf8Decoded, which differs only in the output type it is given, and encoding ends in
 * AppendUtf8. Code page text is decoded to UTF-16 first and then encoded as UTF-8. Malformed text
 * becomes U+FFFD and the conversion goes on, while DecodeUtf8At reports it by returning 0.
 */
#include "common/utf.h"

#include <cstdint>

namespace {

const char32_t kReplacement = 0xFFFD;

template <typename Out>
void AppendUtf16(Out& out, char32_t c) {
  using Unit = typename Out::value_type;
  if (c >= 0x10000) {
    // Splits the code point into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits 0x3D
    // give D83D and whose low ten bits 0x200 give DE00.
    c -= 0x10000;
    out.push_back(static_cast<Unit>(0xD800 + (c >> 10)));
    out.push_back(static_cast<Unit>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<Unit>(c));
  }
}

// Number of continuation bytes and the smallest code point for a lead byte; 0 continuation = invalid lead.
bool Utf8Lead(uint8_t b, int* extra, char32_t* value, char32_t* minimum) {
  // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so the ranges
  // leave them out.
  if (b >= 0xC2 && b <= 0xDF) { *extra = 1; *value = b & 0x1F; *minimum = 0x80; return true; }
  if (b >= 0xE0 && b <= 0xEF) { *extra = 2; *value = b & 0x0F; *minimum = 0x800; return true; }
  if (b >= 0xF0 && b <= 0xF4) { *extra = 3; *value = b & 0x07; *minimum = 0x10000; return true; }
  return false;
}

// Code points 0x80..0x9F of code page 1252; 0 marks the five undefined bytes.
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

// Picks the shortest form by range and does not check c, so callers must pass a valid code point.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t DecodeUtf8At(const char* bytes, size_t count, char32_t* value) {
  int extra = 0;
  char32_t c = 0, minimum = 0;
  // An ASCII byte is not a lead byte here, so it returns 0 as well; callers have to handle ASCII
  // themselves.
  if (count == 0 || !Utf8Lead(static_cast<uint8_t>(bytes[0]), &extra, &c, &minimum)) return 0;
  if (static_cast<size_t>(extra) >= count) return 0;
  for (int k = 1; k <= extra; ++k) {
    const uint8_t t = static_cast<uint8_t>(bytes[k]);
    if ((t & 0xC0) != 0x80) return 0;
    c = (c << 6) | (t & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. Encoded
  // surrogates are refused too.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *value = c;
  return static_cast<size_t>(extra) + 1;
}

void AppendWideAsUtf8(std::string& out, const std::wstring& text) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // A run of ASCII is copied in one step.
    size_t run = i;
    while (run < n && static_cast<uint32_t>(text[run]) < 0x80) ++run;
    if (run > i) {
      const size_t at = out.size();
      out.resize(at + (run - i));
      for (size_t k = i; k < run; ++k) out[at + (k - i)] = static_cast<char>(text[k]);
      i = run;
      if (i == n) break;
    }
    // The mask keeps one 16-bit unit even where wchar_t is wider or signed.
    char32_t c = static_cast<char32_t>(text[i]) & 0xFFFF;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Reverses the surrogate split: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
        // U+1F600.
        AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    // An unpaired surrogate uses up one unit only, so the unit after it is still judged on its
    // own.
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    AppendUtf8(out, c);
    ++i;
  }
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  AppendWideAsUtf8(out, text);
  return out;
}

namespace {

template <typename Out>
void AppendUtf8Decoded(const char* bytes, size_t count, Out& out) {
  using Unit = typename Out::value_type;
  if (!bytes || count == 0) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
  size_t i = 0;
  while (i < count) {
    uint8_t b = p[i];
    if (b < 0x80) {
      out.push_back(static_cast<Unit>(b));
      ++i;
      continue;
    }
    int extra = 0;
    char32_t value = 0, minimum = 0;
    // A stray continuation byte also lands here, and each such byte gives its own U+FFFD.
    if (!Utf8Lead(b, &extra, &value, &minimum)) {
      AppendUtf16(out, kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    int taken = 0;
    // Stops at the first byte that does not continue the sequence and leaves it for the next turn,
    // so E2 41 gives U+FFFD followed by "A".
    while (taken < extra && j < count && (p[j] & 0xC0) == 0x80) {
      value = (value << 6) | (p[j] & 0x3F);
      ++j;
      ++taken;
    }
    // A bad sequence is replaced as a whole: ED A0 80 decodes to the surrogate D800 and gives one
    // U+FFFD for its three bytes.
    if (taken != extra || value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      AppendUtf16(out, kReplacement);
      i = j;
      continue;
    }
    AppendUtf16(out, value);
    i = j;
  }
}

}  // namespace

std::wstring Utf8ToWide(const char* bytes, size_t count) {
  std::wstring out;
  if (!bytes || count == 0) return out;
  out.reserve(count);
  AppendUtf8Decoded(bytes, count, out);
  return out;
}

namespace {

// Offers just enough of a string's interface for the decoding templates to write into a raw
// buffer. It checks no bounds, so the buffer's size is the caller's duty.
struct UnitWriter {
  using value_type = char16_t;
  char16_t* p;
  void push_back(char16_t c) { *p++ = c; }
};

}  // namespace

size_t Utf8ToUtf16Units(const char* bytes, size_t count, char16_t* out) {
  // Runs of ASCII are copied straight; the rest is decoded sequence by sequence.
  UnitWriter w{out};
  size_t i = 0;
  while (i < count) {
    while (i < count && static_cast<unsigned char>(bytes[i]) < 0x80) *w.p++ = static_cast<char16_t>(bytes[i++]);
    if (i == count) break;
    size_t end = i + 1;
    while (end < count && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
    // The slice holds one non-ASCII byte and all continuation bytes after it, so no valid sequence
    // is cut. The writer is passed by reference and its pointer moves on with each unit.
    AppendUtf8Decoded(bytes + i, end - i, w);
    i = end;
  }
  return static_cast<size_t>(w.p - out);
}

std::wstring Cp1252ToWide(const char* bytes, size_t count) {
  std::wstring out;
  if (!bytes) return out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    // The zero entries fall through to the byte itself: 0x80 becomes U+20AC, but 0x81 stays
    // U+0081.
    char16_t c = (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80]) ? kCp1252High[b - 0x80] : b;
    out += static_cast<wchar_t>(c);
  }
  return out;
}

std::wstring DecodeCodePage(const char* bytes, size_t count, unsigned codePage) {
  if (!bytes || count == 0) return std::wstring();
  if (codePage == 65001) return Utf8ToWide(bytes, count);
  if (codePage == 1252) return Cp1252ToWide(bytes, count);
  return PlatformDecodeCodePage(bytes, count, codePage);
}

std::string CodePageToUtf8(const char* bytes, size_t count, unsigned codePage) {
  if (count == 0) return std::string();
  std::wstring wide = DecodeCodePage(bytes, count, codePage);
  if (wide.empty()) return std::string();
  return WideToUtf8(wide);
}
