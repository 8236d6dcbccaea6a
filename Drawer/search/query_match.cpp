#include "Drawer/search/query_match.h"

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/search/pattern.h"
#include "Drawer/search/text_find.h"
#include "common/utf.h"

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::string LowerUtf8(const std::wstring& text) {
  std::string bytes = WideToUtf8(text);
  AsciiLowerInPlace(bytes);
  return bytes;
}

bool MatchPatternWord(const std::wstring& word, const std::wstring& text) {
  return MatchKeyword(LowerUtf8(word), LowerUtf8(text));
}

}  // namespace

bool IsPatternWord(const std::wstring& w) {
  return w.size() > 3 && (w[0] == L'r' || w[0] == L'R') && (w[1] == L'e' || w[1] == L'E') && w[2] == L':';
}

void SplitKeywords(const std::wstring& query, std::vector<std::string>& out) {
  out.clear();
  std::string bytes = LowerUtf8(query);
  size_t i = 0;
  while (i < bytes.size()) {
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    size_t begin = i;
    while (i < bytes.size() && bytes[i] != ' ' && bytes[i] != '\t') ++i;
    if (i > begin) out.push_back(bytes.substr(begin, i - begin));
  }
}

bool MatchKeyword(const std::string& keyword, const std::string& text) {
  if (keyword.size() > 3 && keyword.compare(0, 3, "re:") == 0) {
    const CompiledPattern& p = GetCompiledPattern(keyword);
    if (p.isLiteral) return text.find(p.literal) != std::string::npos;
    if (p.error || p.start < 0) return false;
    std::vector<uint32_t> cps;
    DecodeUtf8(text, cps, nullptr);
    size_t s = 0, e = 0;
    return p.Search(cps, s, e, 0);
  }
  return text.find(keyword) != std::string::npos;
}

bool MatchesQuery(const std::wstring& name) {
  const std::wstring& q = QueryText;
  size_t i = 0;
  while (i < q.size()) {
    while (i < q.size() && IsBlank(q[i])) ++i;
    size_t begin = i;
    while (i < q.size() && !IsBlank(q[i])) ++i;
    if (i == begin) continue;
    std::wstring word = q.substr(begin, i - begin);
    bool ok = IsPatternWord(word) ? MatchPatternWord(word, name) : WideContainsNoCase(name, word);
    if (!ok) return false;
  }
  return true;
}

bool MatchesAllKeywords(const std::wstring& text, const std::vector<std::wstring>& keywords) {
  for (const std::wstring& word : keywords) {
    bool ok = IsPatternWord(word) ? MatchPatternWord(word, text) : text.find(word) != std::wstring::npos;
    if (!ok) return false;
  }
  return true;
}

int32_t ApplyListFilter() {
  DisplayRows.clear();
  for (const std::wstring& path : BrowseListing) {
    size_t slash = path.rfind(L'\\');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (MatchesQuery(name)) DisplayRows.push_back(path);
  }
  RowsTotal = static_cast<int32_t>(DisplayRows.size());
  return RowsTotal;
}

void FindHitRanges(const std::string& keyword, const std::wstring& text, std::vector<HitRange>& out, size_t maxCount) {
  out.clear();
  if (maxCount == 0) return;
  const CompiledPattern& p = GetCompiledPattern(keyword);
  std::string bytes = LowerUtf8(text);
  if (p.isLiteral) {
    if (p.literal.empty()) return;
    // UTF-16 length of each UTF-8 prefix, counted as the code points pass.
    std::vector<uint32_t> cps;
    std::vector<size_t> offsets;
    DecodeUtf8(bytes, cps, &offsets);
    auto utf16At = [&](size_t byteOffset, size_t& cursor, int32_t& units) {
      while (cursor < cps.size() && offsets[cursor] < byteOffset) {
        units += cps[cursor] > 0xFFFF ? 2 : 1;
        ++cursor;
      }
      return units;
    };
    size_t cursor = 0;
    int32_t units = 0;
    size_t pos = 0;
    while (out.size() < maxCount && pos <= bytes.size()) {
      size_t s = bytes.find(p.literal, pos);
      if (s == std::string::npos) break;
      size_t e = s + p.literal.size();
      int32_t b = utf16At(s, cursor, units);
      size_t cursor2 = cursor;
      int32_t units2 = units;
      int32_t en = utf16At(e, cursor2, units2);
      out.push_back({b, en});
      pos = e > s ? e : s + 1;
    }
    return;
  }
  if (p.error || p.start < 0) return;
  std::vector<uint32_t> cps;
  DecodeUtf8(bytes, cps, nullptr);
  std::vector<int32_t> u(cps.size() + 1, 0);
  for (size_t i = 0; i < cps.size(); ++i) u[i + 1] = u[i] + (cps[i] > 0xFFFF ? 2 : 1);
  size_t c = 0;
  while (out.size() < maxCount && c <= cps.size()) {
    size_t s = 0, e = 0;
    if (!p.Search(cps, s, e, c)) break;
    out.push_back({u[s], u[e]});
    size_t next = s < e ? e : s + 1;
    c = next > c ? next : c + 1;
  }
}
