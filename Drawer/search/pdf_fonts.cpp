/*
 * Works out, for each font of a PDF, which characters its codes stand for and how wide its glyphs
 * are. ParsePdfCodeMap fills a PdfCodeMap from CMap text and ReadPdfFontMetrics fills a PdfFont
 * from its dictionary; PdfFont::AppendCode and Width then answer from those tables. The queries
 * use binary search, so they rely on the sort that ends each parse. The parsers draw on one budget
 * passed by reference: once it is spent they stop adding entries and keep what they have.
 * Malformed input skips an entry or ends a list, and no error is reported.
 */
#include "Drawer/search/pdf_fonts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Drawer/search/document_text.h"
#include "Drawer/search/pdf_text.h"
#include "common/utf.h"
#include "common/work_count.h"

const size_t PdfFontBudget = 2000000;

namespace {

// Limits how far one range may reach, in code maps and in /W groups alike, because a few bytes of
// text can name a very large range.
const uint32_t kRangeMax = 8192;
const size_t kMapWorkMax = 1000000;  // assignments per map, against overlapping ranges
const size_t kLongUnitsMax = 32;
// Counted before duplicates are removed, so codes that repeat use up the room as well.
const size_t kCidWidthsMax = 65536;
const size_t kBodyBytesPerStep = 16;  // a resolved body costs the budget one step per this many bytes

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

size_t SkipSpace(std::string_view s, size_t p) {
  while (p < s.size() && IsSpace(static_cast<unsigned char>(s[p]))) ++p;
  return p;
}

// Reads fewer bytes when the string ends first, so <41> and <0041> both give 0x41. A count above 4
// would shift the leading bytes out of the result.
uint32_t BigEndian(const std::string& b, size_t from, size_t count) {
  uint32_t v = 0;
  for (size_t i = from; i < from + count && i < b.size(); ++i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

// A destination: one UTF-16 unit, or two packed (the earlier one high); longer ones keep their first two.
bool Destination(const std::string& b, uint32_t& value) {
  // Less than one whole unit is no destination, and the caller then drops the entry. Three bytes
  // count as one unit, the third being ignored.
  if (b.size() < 2) return false;
  value = b.size() >= 4 ? BigEndian(b, 0, 4) : BigEndian(b, 0, 2);
  return true;
}

// Appends assignments to one map under two limits: work counts what this map has taken, while
// budget is the caller's and stays reduced afterwards. Entries go in unsorted and may repeat a
// code, which ParsePdfCodeMap settles at the end. Past either limit an entry is dropped silently.
struct MapBuilder {
  PdfCodeMap& map;
  size_t& budget;
  size_t work = 0;
  void Code(uint32_t code, uint32_t value) {
    if (work >= kMapWorkMax || budget == 0) return;
    ++work;
    --budget;
    map.codes.emplace_back(code, value);
  }
  // Takes destinations too long to pack into 32 bits and stores them as UTF-8. The cost follows
  // the full length although the text is cut: 80 bytes cost 1 + 80 / 8 = 11 steps and keep the
  // first 32 of their 40 units. An odd last byte is ignored.
  void Long(uint32_t code, const std::string& dst) {
    size_t cost = 1 + dst.size() / 8;
    if (work >= kMapWorkMax || budget < cost) return;
    ++work;
    budget -= cost;
    std::wstring units;
    for (size_t k = 0; k + 1 < dst.size() && units.size() < kLongUnitsMax; k += 2) {
      units.push_back(static_cast<wchar_t>(BigEndian(dst, k, 2)));
    }
    map.longText.emplace_back(code, WideToUtf8(units));
  }
};

// Sorted by code, the last assignment of a code kept.
template <typename T>
void SortKeepLast(std::vector<std::pair<uint32_t, T>>& v) {
  // The sort has to be stable: equal codes stay in the order they were assigned, so the last of a
  // run is the latest. For example (5,a) (3,b) (5,c) sorts to (3,b) (5,a) (5,c) and is packed down
  // to (3,b) (5,c).
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t w = 0;
  for (size_t r = 0; r < v.size(); ++r) {
    if (r + 1 < v.size() && v[r + 1].first == v[r].first) continue;
    // Skips the move of an element onto itself, which could empty a string.
    if (w != r) v[w] = std::move(v[r]);
    ++w;
  }
  v.resize(w);
  v.shrink_to_fit();
}

// Writes a packed value as UTF-8. A high half of zero means a single unit; a surrogate pair
// becomes one character, so 0xD83DDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Surrogates
// without a partner are dropped, since they have no valid UTF-8 form.
void AppendMapped(uint32_t v, std::string& out) {
  uint32_t hi = v >> 16, lo = v & 0xFFFF;
  if (hi == 0) {
    if (lo < 0xD800 || lo > 0xDFFF) AppendUtf8(lo, out);
  } else if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) {
    AppendUtf8(0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00), out);
  } else {
    // Two units (a ligature such as "fi"): both as they are.
    if (hi < 0xD800 || hi > 0xDFFF) AppendUtf8(hi, out);
    if (lo < 0xD800 || lo > 0xDFFF) AppendUtf8(lo, out);
  }
}

// Code page 1252 for 0x80-0x9F; the other bytes are Latin-1.
uint32_t Cp1252(uint8_t b) {
  // The five bytes that code page 1252 leaves undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, map to
  // themselves.
  static const uint16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : b;
}

// Glyph names that differ from the standard encoding's meaning of their code; 0 when unknown.
uint32_t GlyphNameCode(std::string_view name) {
  static const struct {
    const char* name;
    uint32_t value;  // ligatures: two units packed
  } kNames[] = {{"fi", 0x00660069},      {"fl", 0x0066006C},       {"ff", 0x00660066},     {"space", 0x20},
                {"quoteright", 0x2019},  {"quoteleft", 0x2018},    {"quotedblleft", 0x201C}, {"quotedblright", 0x201D},
                {"quotesingle", 0x27},   {"endash", 0x2013},       {"emdash", 0x2014},     {"hyphen", 0x2D},
                {"minus", 0x2212},       {"bullet", 0x2022},       {"ellipsis", 0x2026},   {"period", 0x2E},
                {"comma", 0x2C},         {"colon", 0x3A},          {"semicolon", 0x3B},    {"exclam", 0x21},
                {"question", 0x3F},      {"parenleft", 0x28},      {"parenright", 0x29},   {"slash", 0x2F},
                {"ampersand", 0x26},     {"zero", 0x30},           {"one", 0x31},          {"two", 0x32},
                {"three", 0x33},         {"four", 0x34},           {"five", 0x35},         {"six", 0x36},
                {"seven", 0x37},         {"eight", 0x38},          {"nine", 0x39},         {"dotlessi", 0x131},
                {"germandbls", 0xDF},    {"adieresis", 0xE4},      {"odieresis", 0xF6},    {"udieresis", 0xFC},
                {"Adieresis", 0xC4},     {"Odieresis", 0xD6},      {"Udieresis", 0xDC},    {"eacute", 0xE9},
                {"egrave", 0xE8},        {"agrave", 0xE0},         {"ccedilla", 0xE7},     {"degree", 0xB0}};
  // A single letter is its own glyph name, which keeps the alphabet out of the table.
  if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'))) {
    return static_cast<unsigned char>(name[0]);
  }
  for (const auto& n : kNames) {
    if (name == n.name) return n.value;
  }
  // uniXXXX
  if (name.size() == 7 && name.compare(0, 3, "uni") == 0) {
    // Exactly four hex digits in either case, so "uni00e4" gives 0xE4. A bad digit makes the whole
    // name unknown.
    uint32_t v = 0;
    for (size_t k = 3; k < 7; ++k) {
      char c = name[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return 0;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    return v;
  }
  return 0;
}

// Reads an optional sign, digits and a fraction, without exponents. On failure p has moved past
// white space only, so the caller can still look at the character that stopped it. At least one
// digit is required: "." and "-" alone fail.
bool ReadNumber(std::string_view s, size_t& p, double& value) {
  p = SkipSpace(s, p);
  size_t k = p;
  bool negative = false;
  if (k < s.size() && (s[k] == '-' || s[k] == '+')) negative = s[k++] == '-';
  double v = 0;
  bool any = false;
  for (; k < s.size() && IsDigit(static_cast<unsigned char>(s[k])); ++k, any = true) {
    // Once the value has reached 1e9, further digits are read past but not added, so a long run of
    // digits cannot overflow and p still ends after the number.
    if (v < 1e9) v = v * 10 + (s[k] - '0');
  }
  if (k < s.size() && s[k] == '.') {
    double f = 0.1;
    for (++k; k < s.size() && IsDigit(static_cast<unsigned char>(s[k])); ++k, any = true, f /= 10) v += (s[k] - '0') * f;
  }
  if (!any) return false;
  p = k;
  value = negative ? -v : v;
  return true;
}

// The bracketed or angle-bracketed text starting at p (nesting counted), up to the string's end.
std::string_view Enclosed(std::string_view s, size_t p, char open, char close) {
  // The character at p must be the opening one. With angle brackets "<<" counts as two levels, so
  // a dictionary ends at the second ">" of its own closing pair and inner dictionaries stay
  // inside.
  int depth = 0;
  for (size_t k = p; k < s.size(); ++k) {
    if (s[k] == open) ++depth;
    if (s[k] == close && --depth == 0) return s.substr(p, k + 1 - p);
  }
  return s.substr(p);
}

// The body of object number, its scan charged to the budget: many fonts naming one large body would
// otherwise read it once each. Empty when the budget cannot pay for it.
std::string_view ChargedBody(PdfBodyLookup lookup, const void* context, int number, size_t& budget) {
  std::string_view body = lookup(context, number);
  const size_t cost = 1 + body.size() / kBodyBytesPerStep;
  // Setting the budget to zero, rather than only refusing this body, also stops the loops that run
  // while budget is left. A body of 1600 bytes costs 1 + 1600 / 16 = 101 steps.
  if (cost > budget) {
    budget = 0;
    return std::string_view();
  }
  budget -= cost;
  CountWork(1 + body.size() / 8);
  return body;
}

// A key's value when it is an array, a dictionary or a reference (resolved once through lookup).
std::string_view KeyValue(std::string_view dict, std::string_view key, PdfBodyLookup lookup, const void* context,
                          size_t& budget) {
  // The result is a view into dict or into the body that lookup returned, so both must outlive it.
  // Callers test its first character to learn what they got, and empty means nothing usable.
  size_t at = FindPdfKey(dict, key);
  if (at == std::string_view::npos) return std::string_view();
  size_t p = SkipSpace(dict, at + key.size());
  if (p >= dict.size()) return std::string_view();
  if (dict[p] == '[') return Enclosed(dict, p, '[', ']');
  if (dict[p] == '<') return Enclosed(dict, p, '<', '>');
  // Other values, such as a name, come back as at most 64 bytes of the text from there on, not cut
  // at the value's end.
  if (!IsDigit(static_cast<unsigned char>(dict[p]))) return dict.substr(p, std::min<size_t>(dict.size() - p, 64));
  const unsigned char* d = reinterpret_cast<const unsigned char*>(dict.data());
  uint64_t number = ParseDecimal(d, dict.size(), p);
  size_t q = p;
  ParseDecimal(d, dict.size(), q);
  q = SkipSpace(dict, q);
  // Only "number generation R" counts as a reference; a plain number gives an empty result. The
  // range check keeps the cast to int below from overflowing.
  if (q >= dict.size() || dict[q] != 'R' || number == 0 || number > 0x7FFFFFFF) return std::string_view();
  std::string_view body = ChargedBody(lookup, context, static_cast<int>(number), budget);
  size_t b = SkipSpace(body, 0);
  return body.substr(b);
}

void ReadSimpleWidths(std::string_view dict, PdfBodyLookup lookup, const void* context, PdfFont& font, size_t& budget) {
  std::string_view widths = KeyValue(dict, "/Widths", lookup, context, budget);
  size_t fc = FindPdfKey(dict, "/FirstChar");
  double first = 0;
  if (widths.empty() || widths[0] != '[' || fc == std::string_view::npos) return;
  // 10 is the length of "/FirstChar".
  size_t p = fc + 10;
  if (!ReadNumber(dict, p, first) || first < 0 || first > 255) return;
  font.firstChar = static_cast<int>(first);
  p = 1;
  double w;
  // Codes of these fonts are one byte, so the list stops at code 255: with a first code of 32 at
  // most 224 widths are taken. ReadNumber fails at the closing bracket and ends the loop.
  while (font.firstChar + font.widths.size() < 256 && budget > 0 && ReadNumber(widths, p, w)) {
    font.widths.push_back(static_cast<uint16_t>(w < 0 ? 0 : w > 60000 ? 60000 : w));
    --budget;
  }
  // An empty list leaves the widths unknown, and Width then answers with its fixed guess.
  font.widthsKnown = !font.widths.empty();
}

// W: "c [w1 w2 ...]" and "cfirst clast w" groups.
void ReadCidWidths(std::string_view cid, PdfBodyLookup lookup, const void* context, PdfFont& font, size_t& budget) {
  size_t dwAt = FindPdfKey(cid, "/DW");
  double dw = 1000;
  if (dwAt != std::string_view::npos) {
    size_t p = dwAt + 3;
    if (!ReadNumber(cid, p, dw)) dw = 1000;
  }
  // Clamped before the cast because a double outside the range of uint16_t has no defined
  // conversion. The default alone makes the widths known, so a font without /W still gets an
  // answer for each code.
  font.defaultWidth = static_cast<uint16_t>(dw < 0 ? 0 : dw > 60000 ? 60000 : dw);
  font.widthsKnown = true;
  std::string_view w = KeyValue(cid, "/W", lookup, context, budget);
  if (w.empty() || w[0] != '[') return;
  size_t p = 1;
  // Returns false when the code does not fit two bytes, the budget is spent or the table is full,
  // which ends the caller's loop.
  auto add = [&](double code, double width) {
    if (code < 0 || code > 0xFFFF || budget == 0 || font.cidWidths.size() >= kCidWidthsMax) return false;
    --budget;
    font.cidWidths.emplace_back(static_cast<uint32_t>(code), static_cast<uint16_t>(width < 0 ? 0 : width > 60000 ? 60000 : width));
    return true;
  };
  // "[1 [500 600] 10 12 250]" gives code 1 width 500, code 2 width 600 and codes 10 to 12 width
  // 250. What follows the first number decides the form. Groups that add nothing cost no budget,
  // hence the separate bound on their count.
  for (int groups = 0; groups < 100000 && budget > 0; ++groups) {
    double c;
    if (!ReadNumber(w, p, c)) break;
    p = SkipSpace(w, p);
    if (p < w.size() && w[p] == '[') {
      ++p;
      double v;
      for (double code = c; ReadNumber(w, p, v); ++code) {
        if (!add(code, v)) break;
      }
      p = SkipSpace(w, p);
      if (p < w.size() && w[p] == ']') ++p;
      continue;
    }
    double last, v;
    // A range that is incomplete, reversed or too long ends the reading of the list; the groups
    // before it are kept.
    if (!ReadNumber(w, p, last) || !ReadNumber(w, p, v) || last < c || last - c > kRangeMax) break;
    for (double code = c; code <= last; ++code) {
      if (!add(code, v)) break;
    }
  }
  SortKeepLast(font.cidWidths);
}

void ReadDifferences(std::string_view dict, PdfBodyLookup lookup, const void* context, PdfFont& font, size_t& budget) {
  std::string_view enc = KeyValue(dict, "/Encoding", lookup, context, budget);
  // An encoding given as a bare name has no differences, so the codes fall back to code page 1252
  // in AppendCode.
  if (enc.empty() || enc[0] != '<') return;
  std::string_view diff = KeyValue(enc, "/Differences", lookup, context, budget);
  if (diff.empty() || diff[0] != '[') return;
  size_t p = 1;
  // A number sets the code and each name after it takes the next one: "[39 /quotesingle 96
  // /quoteleft /a]" gives 39 to 0x27, 96 to 0x2018 and 97 to "a".
  double code = -1;
  while (p < diff.size() && budget > 0) {
    p = SkipSpace(diff, p);
    if (p >= diff.size() || diff[p] == ']') break;
    if (diff[p] == '/') {
      size_t e = p + 1;
      while (e < diff.size() && !IsSpace(static_cast<unsigned char>(diff[e])) && diff[e] != '/' && diff[e] != ']') ++e;
      uint32_t v = GlyphNameCode(diff.substr(p + 1, e - p - 1));
      if (code >= 0 && code <= 255 && v) {
        font.differences.emplace_back(static_cast<uint32_t>(code), v);
        --budget;
      }
      // Names that are not known advance the code too, or the names after them would land one code
      // too low.
      ++code;
      p = e;
    } else if (!ReadNumber(diff, p, code)) {
      break;
    }
  }
  SortKeepLast(font.differences);
}

bool SubtypeIs(std::string_view dict, std::string_view name) {
  size_t at = FindPdfKey(dict, "/Subtype");
  if (at == std::string_view::npos) return false;
  size_t p = SkipSpace(dict, at + 8);
  // The character after the name must not be a letter or digit, so "/Type1" does not match
  // "/Type1C".
  return dict.compare(p, name.size(), name) == 0 &&
         (p + name.size() == dict.size() || !std::isalnum(static_cast<unsigned char>(dict[p + name.size()])));
}

}  // namespace

// A match followed by a letter is the start of a longer key and is passed over: "/W" is not found
// in "/Widths", but is in "/W[" and "/W 12 0 R".
size_t FindPdfKey(std::string_view s, std::string_view key) {
  for (size_t at = s.find(key); at != std::string_view::npos; at = s.find(key, at + 1)) {
    size_t after = at + key.size();
    if (after >= s.size()) return at;
    unsigned char c = static_cast<unsigned char>(s[after]);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return at;
  }
  return std::string_view::npos;
}

// Long texts are looked up first, so they win when a code is in both tables. True means the code
// is mapped, even if AppendMapped wrote nothing for it; AppendCode then does not try its fallback.
bool PdfCodeMap::Append(uint32_t code, std::string& out) const {
  auto less = [](const auto& e, uint32_t c) { return e.first < c; };
  auto l = std::lower_bound(longText.begin(), longText.end(), code, less);
  if (l != longText.end() && l->first == code) {
    out += l->second;
    return true;
  }
  auto it = std::lower_bound(codes.begin(), codes.end(), code, less);
  if (it == codes.end() || it->first != code) return false;
  AppendMapped(it->second, out);
  return true;
}

void ParsePdfCodeMap(std::string_view s, PdfCodeMap& map, size_t& budget) {
  const unsigned char* d = reinterpret_cast<const unsigned char*>(s.data());
  MapBuilder build{map, budget};
  // Every section: a map holds at most 100 entries per section, so large maps have several.
  // Each section is read once: the next one is looked for after its end (an open one is the last).
  for (size_t b = s.find("beginbfchar"), n = 0; b != std::string_view::npos && n < s.size();
       b = s.find("beginbfchar", n)) {
    size_t end = s.find("endbfchar", b);
    n = end == std::string_view::npos ? s.size() : end;
    // Cut only at the end, so positions in section, s and d are the same while SkipSpace cannot
    // run into the next section.
    std::string_view section = s.substr(0, n);
    size_t p = b + 11;
    for (;;) {
      p = s.find('<', p);
      if (p == std::string_view::npos || p >= n) break;
      std::string src = DecodePdfHexString(d, n, p, p);
      p = SkipSpace(section, p);
      if (p >= n || d[p] != '<') continue;
      std::string dst = DecodePdfHexString(d, n, p, p);
      // One source code longer than a byte marks the whole map as two-byte, even when its entry is
      // dropped below.
      if (src.size() > 1) map.twoByte = true;
      uint32_t v;
      uint32_t code = BigEndian(src, 0, 4);
      if (src.empty() || code > 0xFFFF) continue;
      if (dst.size() > 4) build.Long(code, dst);
      else if (Destination(dst, v)) build.Code(code, v);
    }
  }
  for (size_t b = s.find("beginbfrange"), n = 0; b != std::string_view::npos && n < s.size();
       b = s.find("beginbfrange", n)) {
    size_t end = s.find("endbfrange", b);
    n = end == std::string_view::npos ? s.size() : end;
    std::string_view section = s.substr(0, n);
    size_t p = b + 12;
    for (;;) {
      p = s.find('<', p);
      if (p == std::string_view::npos || p >= n) break;
      std::string lowB = DecodePdfHexString(d, n, p, p);
      p = SkipSpace(section, p);
      if (p >= n || d[p] != '<') continue;
      std::string highB = DecodePdfHexString(d, n, p, p);
      p = SkipSpace(section, p);
      if (lowB.size() > 1) map.twoByte = true;
      uint32_t low = BigEndian(lowB, 0, 4), high = BigEndian(highB, 0, 4);
      // A range that is not usable is still read to its end, so that its strings are not taken for
      // the start of the next entry.
      bool usable = !lowB.empty() && low <= high && high - low < kRangeMax && high <= 0xFFFF;
      if (p < n && d[p] == '[') {  // one destination per code
        size_t close = s.find(']', p);
        if (close == std::string_view::npos || close > n) close = n;
        uint32_t code = low;
        ++p;
        while (p < close) {
          p = SkipSpace(section.substr(0, close), p);
          if (p >= close || d[p] != '<') break;
          std::string dst = DecodePdfHexString(d, close, p, p);
          uint32_t v;
          if (usable && code <= high) {
            if (dst.size() > 4) build.Long(code, dst);
            else if (Destination(dst, v)) build.Code(code, v);
          }
          // Counts entries whose destination was dropped as well, so the later ones keep their
          // codes. "<03> <05> [<0041> <0042> <0043>]" maps 3, 4 and 5 to A, B and C.
          ++code;
        }
        p = close < n ? close + 1 : n;
        continue;
      }
      if (p >= n || d[p] != '<') continue;
      std::string dst = DecodePdfHexString(d, n, p, p);
      uint32_t v;
      if (usable && Destination(dst, v)) {
        // The destination rises with the code: "<20> <22> <0041>" maps 0x20, 0x21 and 0x22 to A, B
        // and C. In a packed surrogate pair the addition steps the low unit.
        for (uint32_t c = low;; ++c) {
          build.Code(c, v + (c - low));
          if (c == high) break;
        }
      }
    }
  }
  // Append's binary search needs this order. Ranges were added after all single entries, so for a
  // code in both the range wins, wherever the two stood in the text.
  SortKeepLast(map.codes);
  SortKeepLast(map.longText);
}

void ReadPdfFontMetrics(std::string_view dict, PdfBodyLookup lookup, const void* context, PdfFont& font,
                        size_t& budget) {
  font.type0 = SubtypeIs(dict, "/Type0") || dict.find("/Type0") != std::string_view::npos;
  // A font of any other subtype gets neither widths nor differences.
  font.simple = !font.type0 && (SubtypeIs(dict, "/Type1") || SubtypeIs(dict, "/TrueType") ||
                                SubtypeIs(dict, "/MMType1") || SubtypeIs(dict, "/Type3"));
  if (font.simple && !SubtypeIs(dict, "/Type3")) {  // Type 3 widths are in glyph space
    ReadSimpleWidths(dict, lookup, context, font, budget);
  }
  if (font.simple) ReadDifferences(dict, lookup, context, font, budget);
  if (!font.type0) return;
  std::string_view desc = KeyValue(dict, "/DescendantFonts", lookup, context, budget);
  if (desc.empty()) return;
  if (desc[0] == '[') {  // [n 0 R] or the dictionary itself
    size_t p = SkipSpace(desc, 1);
    if (p < desc.size() && desc[p] == '<') {
      desc = Enclosed(desc, p, '<', '>');
    } else {
      const unsigned char* d = reinterpret_cast<const unsigned char*>(desc.data());
      // p is at the object number here; zero or a number too large for int leaves desc empty, and
      // no widths are read.
      uint64_t n = ParseDecimal(d, desc.size(), p);
      desc = n > 0 && n <= 0x7FFFFFFF ? ChargedBody(lookup, context, static_cast<int>(n), budget) : std::string_view();
    }
  }
  if (!desc.empty()) ReadCidWidths(desc, lookup, context, font, budget);
}

// In thousandths of the font size. Without a known width it answers 500, half an em, so text
// positions still move on. For a type0 font the code itself is looked up as the glyph's number in
// /W.
double PdfFont::Width(uint32_t code) const {
  if (!widthsKnown) return 500;
  if (type0) {
    auto it = std::lower_bound(cidWidths.begin(), cidWidths.end(), code,
                               [](const auto& e, uint32_t c) { return e.first < c; });
    return it != cidWidths.end() && it->first == code ? it->second : defaultWidth;
  }
  // The first test keeps the subtraction from wrapping below zero. With firstChar 32, code 65
  // reads widths[33].
  if (code >= static_cast<uint32_t>(firstChar) && code - firstChar < widths.size()) return widths[code - firstChar];
  return 500;
}

// The font's own map comes first, then its differences, then code page 1252. A type0 code without
// a mapping adds nothing, since its number alone does not tell the character.
void PdfFont::AppendCode(uint32_t code, std::string& out) const {
  if (map && map->Append(code, out)) return;
  if (type0 || code > 0xFF) return;
  auto it = std::lower_bound(differences.begin(), differences.end(), code,
                             [](const auto& e, uint32_t c) { return e.first < c; });
  uint32_t v = it != differences.end() && it->first == code ? it->second : Cp1252(static_cast<uint8_t>(code));
  // Control codes are dropped here, but only on the fallback path; what the map supplies is
  // written without this test.
  if (v < 0x20 || v == 0x7F) return;
  AppendMapped(v, out);
}
