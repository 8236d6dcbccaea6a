/*
 * Looks at the head of a page for a quoted src or href that names a script or style sheet without
 * a web address. The bytes are lowered into a stack buffer, a page bearing a browser's save marks
 * is turned down, and the rest is scanned for such attributes until one value qualifies.
 */
#include "Drawer/core/html_assets.h"

#include <cstring>
#include <string_view>

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool EndsWithLonger(std::string_view s, std::string_view suffix) {
  // The text must be longer than the suffix, so a bare ".js" does not count as a file name.
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool HtmlBufferLoadsLocalAssets(const uint8_t* bytes, size_t count) {
  if (!bytes || count == 0) return false;
  if (count > kHtmlSniffBytes) count = kHtmlSniffBytes;
  char lowered[kHtmlSniffBytes];  // each rescan sniffs every page: no heap block for it
  for (size_t i = 0; i < count; ++i) {
    char c = static_cast<char>(bytes[i]);
    lowered[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  std::string_view text(lowered, count);

  if (text.size() > 13 && text.find("saved from url") != std::string_view::npos) return false;
  if (text.size() <= 6) return false;
  if (text.find("_files/") != std::string_view::npos) return false;

  struct Opener {
    std::string_view text;
    char quote;
  };
  const Opener openers[] = {{"src=\"", '"'}, {"href=\"", '"'}, {"src='", '\''}, {"href='", '\''}};

  for (size_t i = 0; i + 6 < text.size(); ++i) {
    for (const Opener& opener : openers) {
      if (text.compare(i, opener.text.size(), opener.text) != 0) continue;
      size_t start = i + opener.text.size();
      size_t close = text.find(opener.quote, start);
      // This leaves only the inner loop: the value is unterminated or cut off by the sniff limit,
      // and the scan goes on at the next character.
      if (close == std::string_view::npos) break;
      std::string_view value = text.substr(start, close - start);
      size_t len = value.size();
      // For src="app.js" at 0, start is 5 and close is 11, so the value is the 6 characters app.js
      // and passes; app.js?v=2 would not, as its end is compared.
      bool skip = len == 0 || len > 300 || (len > 6 && StartsWith(value, "http://")) ||
                  (len > 7 && StartsWith(value, "https://")) || StartsWith(value, "//") ||
                  StartsWith(value, "data:");
      if (!skip && (EndsWithLonger(value, ".js") || EndsWithLonger(value, ".css") || EndsWithLonger(value, ".mjs"))) {
        return true;
      }
      break;
    }
  }
  return false;
}
