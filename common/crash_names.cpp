/*
 * String helpers for crash uploads: the tag is cut out of a dump's file name, percent-encoded and
 * put into the query of the upload address. A separate check recognizes loopback hosts by their
 * text alone, without resolving a name.
 */
#include "common/crash_names.h"

#include <cstdio>

#include "common/utf.h"

// Orvella-bar-x.dmp gives "bar": the dashes are at 7 and 11, so three characters from index 8 are
// taken. A tag that itself holds a dash would be cut there.
std::wstring CrashTagFromFileName(const std::wstring& fileName) {
  size_t first = fileName.find(L'-');
  if (first == std::wstring::npos) return L"unknown";
  size_t second = fileName.find(L'-', first + 1);
  if (second == std::wstring::npos) return L"unknown";
  return fileName.substr(first + 1, second - first - 1);
}

std::wstring PercentEncode(const std::wstring& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string bytes = WideToUtf8(text);
  std::wstring out;
  for (unsigned char c : bytes) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<wchar_t>(c));
    } else {
      out.push_back(L'%');
      out.push_back(static_cast<wchar_t>(kHex[c >> 4]));
      out.push_back(static_cast<wchar_t>(kHex[c & 15]));
    }
  }
  return out;
}

std::wstring CrashUploadAddress(const std::wstring& base, const std::wstring& tag) {
  return base + L"?tag=" + PercentEncode(tag) + L"&ver=1.8.0";
}

namespace {

// Only `a` is folded to lower case, so `b` has to be passed in lower case.
bool EqualsAsciiNoCase(const std::wstring& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    wchar_t c = a[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != static_cast<wchar_t>(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

bool IsLoopbackQuad(const std::wstring& host) {
  int parts = 0;
  size_t i = 0;
  unsigned first = 0;
  while (parts < 4) {
    unsigned value = 0;
    size_t digits = 0;
    // The cap of four digits keeps `value` from overflowing, and a fourth digit makes the part
    // fail the length check below.
    while (i < host.size() && host[i] >= L'0' && host[i] <= L'9' && digits < 4) {
      value = value * 10 + static_cast<unsigned>(host[i] - L'0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    if (parts == 0) first = value;
    ++parts;
    if (parts == 4) break;
    if (i >= host.size() || host[i] != L'.') return false;
    ++i;
  }
  return i == host.size() && first == 127;
}

}  // namespace

bool IsLoopbackHost(const std::wstring& host) {
  if (EqualsAsciiNoCase(host, "localhost")) return true;
  if (host == L"::1" || host == L"[::1]") return true;
  return IsLoopbackQuad(host);
}
