#include "Drawer/core/text_helpers.h"

namespace {

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

}  // namespace

int WideCompareNoCase(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    unsigned ca = static_cast<unsigned>(FoldAscii(*a)) & 0xFFFF;
    unsigned cb = static_cast<unsigned>(FoldAscii(*b)) & 0xFFFF;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int WideCompareNoCase(const std::wstring& a, const std::wstring& b) {
  return WideCompareNoCase(a.c_str(), b.c_str());
}

bool WideLessNoCase(const std::wstring& a, const std::wstring& b) { return WideCompareNoCase(a, b) < 0; }

bool ContainsNoCase(const std::vector<std::wstring>& list, const std::wstring& value) {
  for (const std::wstring& v : list) {
    if (WideCompareNoCase(v, value) == 0) return true;
  }
  return false;
}

bool IsWideSpace(wchar_t w) {
  unsigned c = static_cast<unsigned>(w) & 0xFFFF;
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::wstring TrimWhitespace(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsWideSpace(text[begin])) ++begin;
  while (end > begin && IsWideSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

void ReplaceAll(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement) {
  if (pattern.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(pattern, pos)) != std::wstring::npos) {
    text.replace(pos, pattern.size(), replacement);
    pos += replacement.size();
  }
}

std::wstring JoinPathSegments(const std::vector<std::wstring>& segments, size_t first, size_t end) {
  if (end > segments.size()) end = segments.size();
  std::wstring out;
  for (size_t i = first; i < end; ++i) {
    if (i > first) out += L'\\';
    out += segments[i];
  }
  return out;
}

std::wstring FormatByteSize(uint64_t n) {
  const wchar_t* unit;
  uint64_t t;
  if (n < 1024) return std::to_wstring(static_cast<uint32_t>(n)) + L" B";
  // n * 10 fits easily: n < 2^64 / 10 for every size a disk reports; guard anyway.
  uint64_t scaled = n > UINT64_MAX / 10 ? UINT64_MAX : n * 10;
  if (n < (1ull << 20)) {
    t = scaled / 1024;
    unit = L" KB";
  } else if (n < (1ull << 30)) {
    t = scaled / (1ull << 20);
    unit = L" MB";
  } else {
    t = scaled / (1ull << 30);
    unit = L" GB";
  }
  return std::to_wstring(static_cast<uint32_t>(t / 10)) + L"." + std::to_wstring(static_cast<uint32_t>(t % 10)) +
         unit;
}


std::wstring ToBackslashesNoTrailing(std::wstring text) {
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  while (text.size() >= 2 && text.back() == L'\\') text.pop_back();
  return text;
}

void AsciiLowerInPlace(std::string& bytes) {
  for (char& c : bytes) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
}
