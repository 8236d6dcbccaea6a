/*
 * Builds short excerpts of a text. BuildQuerySnippet cuts a window around the earliest query hit
 * and lists the hits inside it; TextPreviewFromUtf8 takes the first lines when there is no query
 * to go by. The query path searches in copies that are changed character for character, so offsets
 * found there hold for the text it returns. Neither function keeps state between calls.
 */
#include "Drawer/preview/text_snippet.h"

#include <algorithm>
#include <cstddef>

#include "Drawer/core/text_helpers.h"
#include "common/utf.h"

namespace {

const size_t kBefore = 48;
const size_t kWindow = 1600;
const size_t kPatternHits = 256;
const size_t kPrintableProbe = 8192;
const size_t kPreviewLines = 40;
const size_t kPreviewChars = 1600;
const size_t kLineChars = 4096;  // of one line: far more than a card shows

void LowerAscii(std::wstring& s) {
  for (wchar_t& c : s) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
  }
}

struct SnippetWord {
  std::wstring text;
  bool pattern = false;
  std::string keyword;  // pattern words: UTF-8, A-Z lowered
};

std::vector<SnippetWord> SplitQuery(const std::wstring& query) {
  std::vector<SnippetWord> words;
  size_t i = 0;
  while (i < query.size()) {
    while (i < query.size() && (query[i] == L' ' || query[i] == L'\t')) ++i;
    size_t b = i;
    while (i < query.size() && query[i] != L' ' && query[i] != L'\t') ++i;
    if (i == b) continue;
    SnippetWord w;
    w.text = query.substr(b, i - b);
    // At least four characters are needed, so a bare "re:" is a plain word. The prefix stays in
    // the keyword: RE:a+ becomes re:a+.
    w.pattern = w.text.size() >= 4 && (w.text[0] == L'r' || w.text[0] == L'R') &&
                (w.text[1] == L'e' || w.text[1] == L'E') && w.text[2] == L':';
    if (w.pattern) {
      w.keyword = WideToUtf8(w.text);
      AsciiLowerInPlace(w.keyword);
    } else {
      FoldCaseInPlace(w.text.data(), w.text.size());
    }
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace

// Succeeds only when every word of the query occurs in T. The outputs are written at the end,
// except that hits is also cleared when the excerpt turns out blank.
bool BuildQuerySnippet(const std::wstring& T, const std::wstring& query, std::wstring& text,
                       std::vector<HitRange>& hits) {
  if (T.empty()) return false;
  std::vector<SnippetWord> words = SplitQuery(query);
  if (words.empty()) return false;
  // Patterns see A-Z lowered, plain words the search's folding; both keep every offset.
  std::wstring L = T, folded = T;
  LowerAscii(L);
  FoldCaseInPlace(folded.data(), folded.size());
  // npos is larger than any position, so the first word found replaces it.
  size_t first = std::wstring::npos;
  std::vector<HitRange> found;
  for (const SnippetWord& w : words) {
    size_t at;
    if (w.pattern) {
      found.clear();
      FindHitRanges(w.keyword, L, found, 1);
      if (found.empty() || found[0].begin < 0) return false;
      at = static_cast<size_t>(found[0].begin);
    } else {
      at = folded.find(w.text);
      if (at == std::wstring::npos) return false;
    }
    if (at < first) first = at;
  }
  // A first hit at 100 gives the range from 52 to at most 1700. Other words may lie beyond it and
  // then get no range.
  size_t start = first < kBefore ? 0 : first - kBefore;
  size_t end = std::min(T.size(), first + kWindow);
  std::wstring S = T.substr(start, end - start);
  // The added mark shifts offsets by one, so the hits are searched again in the excerpt instead of
  // being carried over from T.
  if (start > 0) S.insert(0, L"\u2026");
  if (end < T.size()) S += L"\u2026";
  std::wstring M = S;
  for (wchar_t& c : M) {
    // Replaced one for one, never removed, so a range in M is the same range in S.
    if (c == L'\t' || c == L'\n' || c == L'\r' || c == 127) c = L' ';
  }
  std::wstring foldedM = M;
  LowerAscii(M);
  FoldCaseInPlace(foldedM.data(), foldedM.size());
  std::vector<HitRange> ranges;
  // The excerpt has at most 48 + 1600 characters and two marks, so 32 bits are enough.
  const int32_t length = static_cast<int32_t>(M.size());
  for (const SnippetWord& w : words) {
    if (w.pattern) {
      found.clear();
      FindHitRanges(w.keyword, M, found, kPatternHits);
      for (const HitRange& r : found) {
        if (r.begin >= 0 && r.begin < r.end && r.end <= length) ranges.push_back(r);
      }
    } else {
      size_t at = 0;
      while (!w.text.empty() && (at = foldedM.find(w.text, at)) != std::wstring::npos) {
        // Hits of one word do not overlap: aa in aaaa gives 0 to 2 and 2 to 4. Words are handled
        // in turn, so the whole list is neither sorted nor merged.
        ranges.push_back({static_cast<int32_t>(at), static_cast<int32_t>(at + w.text.size())});
        at += w.text.size();
      }
    }
  }
  bool blank = true;
  for (wchar_t c : S) {
    // The added marks do not count as content, or a window of spaces would pass as text.
    if (c != L' ' && c != L'\n' && c != L'\u2026') {
      blank = false;
      break;
    }
  }
  if (blank) {
    hits.clear();
    return false;
  }
  text = std::move(S);
  hits = std::move(ranges);
  return true;
}

std::wstring TextPreviewFromUtf8(const std::string& utf8) {
  const size_t probe = std::min(utf8.size(), kPrintableProbe);
  // Texts of 15 bytes or fewer get no preview.
  if (utf8.size() <= kPrintableProbe && utf8.size() <= 15) return std::wstring();
  size_t printable = 0;
  for (size_t i = 0; i < probe; ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Bytes from 128 up count as printable, so UTF-8 text in other scripts is not taken for binary
    // data.
    if (c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c != 127)) ++printable;
  }
  // Nine bytes in ten must be printable: of 100 bytes, 90 pass and 89 do not.
  if (printable * 10 < probe * 9) return std::wstring();
  std::wstring W = Utf8ToWide(utf8.data(), utf8.size());
  for (wchar_t& c : W) {
    if (c == L'\t') c = L' ';
  }
  std::wstring out;
  size_t lines = 0;
  bool lastBlank = false;
  size_t pos = 0;
  bool more = !W.empty();
  // The limits are tested between lines, so the last line may carry the text past kPreviewChars.
  while (more && lines < kPreviewLines && out.size() < kPreviewChars) {
    size_t lf = W.find(L'\n', pos);
    size_t end = lf == std::wstring::npos ? W.size() : lf;
    size_t begin = pos;
    // A line feed at the very end starts no further line.
    more = lf != std::wstring::npos && lf + 1 < W.size();
    pos = end + 1;
    while (end > begin && (W[end - 1] == L' ' || W[end - 1] == L'\r')) --end;
    bool blank = true;
    for (size_t i = begin; i < end && blank; ++i) blank = W[i] == L' ';
    if (blank) {
      // A run of blank lines shrinks to one, and leading ones vanish: a and b parted by three line
      // feeds end up parted by two.
      if (!lastBlank && !out.empty()) {
        out.push_back(L'\n');
        ++lines;
        lastBlank = true;
      }
      continue;
    }
    // A line is cut only past what any card can show (minified files are one line of megabytes).
    if (end - begin > kLineChars) {
      end = begin + kLineChars;
      if (W[end - 1] >= 0xD800 && W[end - 1] <= 0xDBFF) --end;  // never half a surrogate pair
    }
    out.append(W, begin, end - begin);
    out.push_back(L'\n');
    ++lines;
    lastBlank = false;
  }
  while (!out.empty() && (out.back() == L'\n' || out.back() == L' ')) out.pop_back();
  bool onlyBlank = true;
  for (wchar_t c : out) {
    if (c != L' ' && c != L'\n') {
      onlyBlank = false;
      break;
    }
  }
  if (onlyBlank) out.clear();
  return out;
}
