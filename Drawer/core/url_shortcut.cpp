/*
 * Finds the icon location in the INI text of an internet shortcut held in memory.
 * ReadUrlShortcutIcon cuts the input to kUrlShortcutBytes, has it decoded and split, and walks the
 * InternetShortcut sections in order. An index that ParseIndex refuses becomes 0.
 */
#include "Drawer/core/url_shortcut.h"

#include <vector>

#include "Drawer/core/drawers_ini_format.h"
#include "Drawer/core/text_helpers.h"

namespace {

// A decimal number with an optional sign; false when anything else is there or it overflows.
bool ParseIndex(const std::wstring& p, int32_t& out) {
  size_t i = 0, n = p.size();
  bool negative = false;
  if (i < n && (p[i] == L'-' || p[i] == L'+')) negative = p[i++] == L'-';
  if (i == n) return false;
  int64_t v = 0;
  for (; i < n; ++i) {
    if (p[i] < L'0' || p[i] > L'9') return false;
    v = v * 10 + (p[i] - L'0');
    // Testing after each digit keeps v far from overflowing. The sign comes later, so -2147483647
    // is the lowest number accepted.
    if (v > 0x7FFFFFFFll) return false;
  }
  out = static_cast<int32_t>(negative ? -v : v);
  return true;
}

}  // namespace

bool ReadUrlShortcutIcon(const unsigned char* data, size_t size, unsigned ansiCodePage, UrlShortcutIcon& out) {
  out = UrlShortcutIcon();
  if (!data) return false;
  if (size > kUrlShortcutBytes) size = kUrlShortcutBytes;
  bool haveFile = false;
  for (const IniSection& section : ParseIniText(DecodeIniBytes(data, size, ansiCodePage))) {
    if (WideCompareNoCase(TrimWhitespace(section.name), L"InternetShortcut") != 0) continue;
    for (const auto& entry : section.values) {
      std::wstring key = TrimWhitespace(entry.first), value = TrimWhitespace(entry.second);
      if (WideCompareNoCase(key, L"IconFile") == 0) {
        // A later IconFile replaces an earlier one, even with nothing when it is empty or too
        // long.
        haveFile = !value.empty() && value.size() <= kUrlIconFileLimit;
        out.file = haveFile ? value : std::wstring();
      } else if (WideCompareNoCase(key, L"IconIndex") == 0) {
        int32_t index = 0;
        out.index = ParseIndex(value, index) ? index : 0;
      }
    }
  }
  if (!haveFile) out.file.clear();
  return haveFile;
}
