#include "Drawer/core/url_shortcut.h"

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

bool SameText(const unsigned char* a, size_t n, const char* b) {
  size_t i = 0;
  for (; i < n && b[i]; ++i) {
    if (Lower(a[i]) != Lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == n && !b[i];
}

// A decimal number with an optional sign; false when anything else is there or it overflows.
bool ParseIndex(const unsigned char* p, size_t n, int32_t& out) {
  size_t i = 0;
  bool negative = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  if (i == n) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v = v * 10 + (p[i] - '0');
    if (v > 0x7FFFFFFFll) return false;
  }
  out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

}  // namespace

bool ReadUrlShortcutIcon(const unsigned char* data, size_t size, UrlShortcutIcon& out) {
  out = UrlShortcutIcon();
  if (!data) return false;
  if (size > kUrlShortcutBytes) size = kUrlShortcutBytes;
  size_t pos = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    out.utf8 = true;
    pos = 3;
  }
  bool inSection = false;
  bool haveFile = false;
  while (pos < size) {
    size_t end = pos;
    while (end < size && data[end] != '\n') ++end;
    size_t a = pos, b = end;
    pos = end + 1;
    while (a < b && IsBlank(data[a])) ++a;
    while (b > a && IsBlank(data[b - 1])) --b;
    if (a == b || data[a] == ';') continue;
    if (data[a] == '[') {
      inSection = b - a >= 2 && data[b - 1] == ']' && SameText(data + a + 1, b - a - 2, "InternetShortcut");
      continue;
    }
    if (!inSection) continue;
    size_t eq = a;
    while (eq < b && data[eq] != '=') ++eq;
    if (eq == b) continue;
    size_t keyEnd = eq;
    while (keyEnd > a && IsBlank(data[keyEnd - 1])) --keyEnd;
    size_t v = eq + 1;
    while (v < b && IsBlank(data[v])) ++v;
    if (SameText(data + a, keyEnd - a, "IconFile")) {
      haveFile = b > v && b - v <= kUrlIconFileLimit;
      out.file = haveFile ? std::string(reinterpret_cast<const char*>(data + v), b - v) : std::string();
    } else if (SameText(data + a, keyEnd - a, "IconIndex")) {
      int32_t index = 0;
      out.index = ParseIndex(data + v, b - v, index) ? index : 0;
    }
  }
  if (!haveFile) out.file.clear();
  return haveFile;
}
