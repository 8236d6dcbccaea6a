#include "Drawer/search/pdf_text.h"

#include <zlib.h>

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "Drawer/search/document_text.h"
#include "common/utf.h"

namespace {

const size_t kObjectBodyMax = 41943040;     // 40 MiB
const uint64_t kStreamOutMax = 0x8000000;   // 128 MiB inflated per stream
const size_t kOutputStop = 6291456;
const uint64_t kObjStmMembersMax = 100000;
const uint32_t kRangeMax = 8192;
const int kNoTextFont = -2;

struct PdfObject {
  int number = 0;
  std::string_view body;  // dictionary (and raw stream) bytes, or an object-stream member
  std::string_view dict;  // the body before "stream"
  std::string stream;     // decoded
  bool hasStream = false;
};

// Codes of one or two bytes only: strings are read in those widths.
struct ToUnicodeMap {
  std::vector<uint32_t> codes;  // 65,536 slots, kUnmapped where absent
  size_t count = 0;
  size_t work = 0;  // assignments made, bounded against overlapping ranges
  bool twoByte = false;
  std::map<uint32_t, std::string> longText;  // destinations of three or more units (ligatures), in UTF-8
};
const uint32_t kUnmapped = 0xFFFFFFFFu;
const uint32_t kLongText = 0xFFFFFFFEu;
const size_t kMapWorkMax = 1000000;

void MapCode(ToUnicodeMap& m, uint32_t code, uint32_t value) {
  if (code > 0xFFFF || m.work >= kMapWorkMax) return;
  ++m.work;
  if (m.codes.empty()) m.codes.assign(65536, kUnmapped);
  if (m.codes[code] == kUnmapped) ++m.count;
  m.codes[code] = value;
}

bool IsPdfSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

size_t Find(std::string_view s, std::string_view what, size_t from = 0) { return s.find(what, from); }

// zlib stream into out; false when it is damaged or would inflate past the cap.
bool InflateStream(std::string_view in, std::string& out) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  uint64_t fed = 0;
  uint64_t guess = static_cast<uint64_t>(in.size()) * 4 + 65536;
  out.resize(static_cast<size_t>(guess < kStreamOutMax ? guess : kStreamOutMax));
  uint64_t produced = 0;
  int rc = Z_OK;
  for (;;) {
    if (z.avail_in == 0 && fed < in.size()) {
      uint64_t take = in.size() - fed < 0x40000000u ? in.size() - fed : 0x40000000u;
      z.avail_in = static_cast<uInt>(take);
      fed += take;
    }
    if (produced == out.size()) {
      if (out.size() >= kStreamOutMax) break;
      uint64_t grown = static_cast<uint64_t>(out.size()) * 2;
      out.resize(static_cast<size_t>(grown < kStreamOutMax ? grown : kStreamOutMax));
    }
    uint64_t room = out.size() - produced;
    z.next_out = reinterpret_cast<Bytef*>(&out[static_cast<size_t>(produced)]);
    z.avail_out = static_cast<uInt>(room < 0x40000000u ? room : 0x40000000u);
    uInt before = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    produced += before - z.avail_out;
    if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) break;
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == in.size()) break;
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) {
    out.clear();
    return false;
  }
  out.resize(static_cast<size_t>(produced));
  return true;
}

// Font programs hold glyphs, never page text: inflating them only costs time and adds noise.
bool IsFontProgram(std::string_view dict) {
  return Find(dict, "/Length1") != std::string_view::npos || Find(dict, "/Type1C") != std::string_view::npos ||
         Find(dict, "/CIDFontType0C") != std::string_view::npos || Find(dict, "/OpenType") != std::string_view::npos;
}

void ReadStream(PdfObject& o) {
  size_t s = Find(o.body, "stream");
  if (s == std::string_view::npos) {
    o.dict = o.body;
    return;
  }
  o.dict = o.body.substr(0, s);
  size_t start = s + 6;
  if (start < o.body.size() && o.body[start] == '\r') ++start;
  if (start < o.body.size() && o.body[start] == '\n') ++start;
  size_t end = Find(o.body, "endstream", start);
  if (end == std::string_view::npos) return;
  o.hasStream = true;
  std::string_view raw = o.body.substr(start, end - start);
  if (Find(o.dict, "/Image") != std::string_view::npos || IsFontProgram(o.dict)) return;
  if (Find(o.dict, "/FlateDecode") != std::string_view::npos) {
    InflateStream(raw, o.stream);
  } else {
    o.stream.assign(raw.data(), raw.size());
  }
}

int ParseObjectNumber(const unsigned char* d, size_t n, size_t at) {
  size_t p = at;
  uint64_t v = ParseDecimal(d, n, p);
  return v > 0x7FFFFFFF ? 0 : static_cast<int>(v);
}

void ScanObjects(const unsigned char* d, size_t n, std::deque<PdfObject>& objects) {
  std::string_view all(reinterpret_cast<const char*>(d), n);
  size_t pos = 0;
  for (;;) {
    size_t k = Find(all, " obj", pos);
    if (k == std::string_view::npos) return;
    size_t j = k;
    while (j > 0 && IsPdfSpace(d[j - 1])) --j;
    while (j > 0 && IsDigit(d[j - 1])) --j;
    while (j > 0 && IsPdfSpace(d[j - 1])) --j;
    while (j > 0 && IsDigit(d[j - 1])) --j;
    size_t e = Find(all, "endobj", k + 4);
    if (e == std::string_view::npos) return;
    int number = ParseObjectNumber(d, n, j);
    size_t bodyLen = e - (k + 4);
    if (number > 0 && bodyLen < kObjectBodyMax) {
      PdfObject o;
      o.number = number;
      o.body = all.substr(k + 4, bodyLen);
      ReadStream(o);
      objects.push_back(std::move(o));
    }
    pos = e + 6;
  }
}

// "/Key" followed by a non-letter (so "/N" does not match "/Names").
size_t FindKey(std::string_view s, std::string_view key) {
  for (size_t at = s.find(key); at != std::string_view::npos; at = s.find(key, at + 1)) {
    size_t after = at + key.size();
    if (after >= s.size()) return at;
    unsigned char c = static_cast<unsigned char>(s[after]);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return at;
  }
  return std::string_view::npos;
}

void UnpackObjectStreams(std::deque<PdfObject>& objects) {
  const size_t scanned = objects.size();
  for (size_t i = 0; i < scanned; ++i) {
    if (objects[i].stream.empty() || Find(objects[i].dict, "/ObjStm") == std::string_view::npos) continue;
    std::string_view dict = objects[i].dict;
    size_t nAt = FindKey(dict, "/N"), firstAt = FindKey(dict, "/First");
    if (nAt == std::string_view::npos || firstAt == std::string_view::npos) continue;
    const unsigned char* dd = reinterpret_cast<const unsigned char*>(dict.data());
    size_t p = nAt + 2;
    uint64_t count = ParseDecimal(dd, dict.size(), p);
    p = firstAt + 6;
    uint64_t first = ParseDecimal(dd, dict.size(), p);
    const std::string& s = objects[i].stream;
    const uint64_t len = s.size();
    if (count < 1 || count > kObjStmMembersMax || first > len) continue;
    const unsigned char* sd = reinterpret_cast<const unsigned char*>(s.data());
    std::vector<std::pair<uint64_t, uint64_t>> pairs;
    size_t q = 0;
    bool ok = true;
    for (uint64_t k = 0; k < count; ++k) {
      uint64_t num = ParseDecimal(sd, s.size(), q);
      uint64_t off = ParseDecimal(sd, s.size(), q);
      pairs.emplace_back(num, off);
      if (q >= s.size()) {
        ok = false;
        break;
      }
    }
    if (!ok) continue;
    for (size_t k = 0; k < pairs.size(); ++k) {
      // first + offset is computed in 64 bits from values bounded by the stream length.
      uint64_t off = pairs[k].second, next = k + 1 < pairs.size() ? pairs[k + 1].second : len - first;
      if (off > len - first || next > len - first || off >= next) continue;
      if (pairs[k].first == 0 || pairs[k].first > 0x7FFFFFFF) continue;
      PdfObject m;
      m.number = static_cast<int>(pairs[k].first);
      m.body = std::string_view(s).substr(static_cast<size_t>(first + off), static_cast<size_t>(next - off));
      m.dict = m.body;
      objects.push_back(std::move(m));
    }
  }
}

uint32_t BigEndian(const std::string& b, size_t from, size_t count) {
  uint32_t v = 0;
  for (size_t i = from; i < from + count && i < b.size(); ++i) v = (v << 8) | static_cast<unsigned char>(b[i]);
  return v;
}

// A destination: one UTF-16 unit, or two packed (the earlier one high); longer ones keep their first two.
bool Destination(const std::string& b, uint32_t& value) {
  if (b.size() < 2) return false;
  value = b.size() >= 4 ? BigEndian(b, 0, 4) : BigEndian(b, 0, 2);
  return true;
}

size_t SkipSpace(const unsigned char* d, size_t n, size_t p) {
  while (p < n && IsPdfSpace(d[p])) ++p;
  return p;
}

void ParseToUnicode(const std::string& s, ToUnicodeMap& map) {
  const unsigned char* d = reinterpret_cast<const unsigned char*>(s.data());
  size_t b = s.find("beginbfchar");
  if (b != std::string::npos) {
    size_t end = s.find("endbfchar", b);
    size_t n = end == std::string::npos ? s.size() : end;
    size_t p = b + 11;
    for (;;) {
      p = s.find('<', p);
      if (p == std::string::npos || p >= n) break;
      std::string src = DecodePdfHexString(d, n, p, p);
      p = SkipSpace(d, n, p);
      if (p >= n || d[p] != '<') continue;
      std::string dst = DecodePdfHexString(d, n, p, p);
      if (src.size() > 1) map.twoByte = true;
      uint32_t v;
      uint32_t code = BigEndian(src, 0, 4);
      if (!src.empty() && dst.size() > 4 && code <= 0xFFFF) {
        std::wstring units;
        for (size_t k = 0; k + 1 < dst.size(); k += 2) units.push_back(static_cast<wchar_t>(BigEndian(dst, k, 2)));
        map.longText[code] = WideToUtf8(units);
        MapCode(map, code, kLongText);
      } else if (!src.empty() && Destination(dst, v)) {
        MapCode(map, code, v);
      }
    }
  }
  b = s.find("beginbfrange");
  if (b != std::string::npos) {
    size_t end = s.find("endbfrange", b);
    size_t n = end == std::string::npos ? s.size() : end;
    size_t p = b + 12;
    for (;;) {
      p = s.find('<', p);
      if (p == std::string::npos || p >= n) break;
      std::string lowB = DecodePdfHexString(d, n, p, p);
      p = SkipSpace(d, n, p);
      if (p >= n || d[p] != '<') continue;
      std::string highB = DecodePdfHexString(d, n, p, p);
      p = SkipSpace(d, n, p);
      if (lowB.size() > 1) map.twoByte = true;
      uint32_t low = BigEndian(lowB, 0, 4), high = BigEndian(highB, 0, 4);
      bool usable = !lowB.empty() && low <= high && high - low < kRangeMax;
      if (p < n && d[p] == '[') {  // one destination per code
        size_t close = s.find(']', p);
        if (close == std::string::npos || close > n) close = n;
        uint32_t code = low;
        ++p;
        while (p < close) {
          p = SkipSpace(d, close, p);
          if (p >= close || d[p] != '<') break;
          std::string dst = DecodePdfHexString(d, close, p, p);
          uint32_t v;
          if (usable && code <= high && Destination(dst, v)) MapCode(map, code, v);
          ++code;
        }
        p = close < n ? close + 1 : n;
        continue;
      }
      if (p >= n || d[p] != '<') continue;
      std::string dst = DecodePdfHexString(d, n, p, p);
      uint32_t v;
      if (usable && Destination(dst, v)) {
        for (uint32_t c = low;; ++c) {
          MapCode(map, c, v + (c - low));
          if (c == high) break;
        }
      }
    }
  }
}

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

// Names end at white space or a delimiter: in content "[" ends one, in dictionaries "(" does.
bool IsNameEnd(unsigned char c, bool content) {
  if (IsPdfSpace(c) || c == '/' || c == '<' || c == '>' || c == ']') return true;
  return content ? c == '[' : c == '(';
}

// A literal string's bytes with its escapes decoded; i is on "(" and ends after the closing ")".
void ReadLiteral(const unsigned char* d, size_t n, size_t& i, std::string& bytes) {
  bytes.clear();
  int depth = 1;
  size_t k = i + 1;
  for (; k < n; ++k) {
    unsigned char b = d[k];
    if (b == '\\') {
      if (++k >= n) break;
      unsigned char e = d[k];
      static const char kFrom[] = "nrtbf", kTo[] = "\n\r\t\b\f";
      const char* at = e ? std::strchr(kFrom, e) : nullptr;
      if (at) {
        bytes.push_back(kTo[at - kFrom]);
      } else if (e >= '0' && e <= '7') {
        int v = 0;
        for (int digits = 0; digits < 3 && k < n && d[k] >= '0' && d[k] <= '7'; ++digits, ++k) v = v * 8 + (d[k] - '0');
        --k;
        bytes.push_back(static_cast<char>(v & 0xFF));
      } else if (e == '\r') {
        if (k + 1 < n && d[k + 1] == '\n') ++k;  // an escaped line end continues the string
      } else if (e != '\n') {
        bytes.push_back(static_cast<char>(e));
      }
      continue;
    }
    if (b == '(') ++depth;
    if (b == ')' && --depth == 0) break;
    bytes.push_back(static_cast<char>(b));
  }
  i = k < n ? k + 1 : n;
}

void AppendShown(const std::string& bytes, const ToUnicodeMap* map, std::string& out) {
  if (!map) {
    out += CodePageToUtf8(bytes.data(), bytes.size(), 1252);
    return;
  }
  size_t step = map->twoByte ? 2 : 1;
  for (size_t k = 0; k + step <= bytes.size(); k += step) {
    uint32_t code = step == 2 ? (static_cast<unsigned char>(bytes[k]) << 8) | static_cast<unsigned char>(bytes[k + 1])
                              : static_cast<unsigned char>(bytes[k]);
    uint32_t v = map->codes[code];
    if (v == kLongText) {
      auto it = map->longText.find(code);
      if (it != map->longText.end()) out += it->second;
    } else if (v != kUnmapped) {
      AppendMapped(v, out);
    }
  }
}

void AppendBlank(std::string& out) {
  if (!out.empty() && out.back() != ' ' && out.back() != '\n') out.push_back(' ');
}

// Strings are taken wherever they stand; each shown string ends with a blank, except inside a TJ
// array, whose parts join unless a displacement wide enough for a word gap separates them.
void ScanContent(std::string_view c, const std::map<std::string_view, int>& fontNames,
                 const std::map<int, ToUnicodeMap>& maps, std::string& out) {
  const unsigned char* d = reinterpret_cast<const unsigned char*>(c.data());
  const size_t n = c.size();
  int font = 0;
  const ToUnicodeMap* map = nullptr;
  bool inArray = false;
  size_t i = 0;
  std::string bytes;
  while (i < n) {
    unsigned char ch = d[i];
    if (ch == '/') {
      size_t s = i + 1;
      size_t e = s;
      while (e < n && !IsNameEnd(d[e], true)) ++e;
      size_t k = e;
      while (k < n && (IsPdfSpace(d[k]) || IsDigit(d[k]) || d[k] == '-' || d[k] == '.')) ++k;
      if (n - k >= 2 && d[k] == 'T' && d[k + 1] == 'f') {
        auto it = fontNames.find(c.substr(s, e - s));
        font = it == fontNames.end() ? 0 : it->second;
        auto m = font > 0 ? maps.find(font) : maps.end();
        map = m == maps.end() ? nullptr : &m->second;
        i = k + 2;
      } else {
        i = e;
      }
      continue;
    }
    if (ch == '<' || ch == '(') {
      if (ch == '<' && i + 1 < n && d[i + 1] == '<') {
        i += 2;
        continue;
      }
      if (ch == '<') {
        bytes = DecodePdfHexString(d, n, i, i);
      } else {
        ReadLiteral(d, n, i, bytes);
      }
      if (bytes.empty() || font == kNoTextFont) continue;
      AppendShown(bytes, map, out);
      if (!inArray) AppendBlank(out);
      continue;
    }
    if (ch == '[') {
      inArray = true;
    } else if (ch == ']') {
      if (inArray) AppendBlank(out);
      inArray = false;
    } else if (inArray && (ch == '-' || ch == '.' || IsDigit(ch))) {
      size_t k = i + (ch == '-' ? 1 : 0);
      double v = 0;
      while (k < n && IsDigit(d[k])) v = v * 10 + (d[k++] - '0');
      if (k < n && d[k] == '.') {
        for (double f = 0.1; ++k < n && IsDigit(d[k]); f /= 10) v += (d[k] - '0') * f;
      }
      if (ch == '-' && v > 200) AppendBlank(out);  // in thousandths of the font size
      i = k > i ? k : i + 1;
      continue;
    }
    ++i;
  }
}

bool HasText(std::string_view c) {
  return Find(c, "BT") != std::string_view::npos &&
         (Find(c, "Tj") != std::string_view::npos || Find(c, "TJ") != std::string_view::npos);
}

}  // namespace

uint64_t ParseDecimal(const unsigned char* b, size_t n, size_t& p) {
  while (p < n && (b[p] == '\t' || b[p] == '\n' || b[p] == '\r' || b[p] == ' ')) ++p;
  uint64_t v = 0;
  for (; p < n && IsDigit(b[p]); ++p) {
    if (v < 0x100000000000ull) v = v * 10 + (b[p] - '0');
  }
  return v;
}

std::string DecodePdfHexString(const unsigned char* t, size_t n, size_t lt, size_t& after) {
  std::string out;
  int high = -1;
  size_t p = lt + 1;
  for (; p < n && t[p] != '>'; ++p) {
    unsigned char c = t[p];
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) out.push_back(static_cast<char>(high * 16));
  after = p < n ? p + 1 : n;
  return out;
}

bool ExtractPdfText(const unsigned char* data, size_t size, std::string& result) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  if (Find(all, "/Encrypt") != std::string_view::npos) return false;
  // A deque: members point into their object stream's bytes, which must never move.
  std::deque<PdfObject> objects;
  ScanObjects(data, size, objects);
  UnpackObjectStreams(objects);

  std::map<int, int> fontRefs;  // font object -> its ToUnicode object
  std::set<int> type0;
  for (const PdfObject& o : objects) {
    size_t t = Find(o.dict, "/ToUnicode");
    if (t == std::string_view::npos) continue;
    const unsigned char* dd = reinterpret_cast<const unsigned char*>(o.dict.data());
    size_t p = t + 10;
    while (p < o.dict.size() && IsPdfSpace(dd[p])) ++p;
    uint64_t ref = ParseDecimal(dd, o.dict.size(), p);
    fontRefs[o.number] = ref > 0x7FFFFFFF ? 0 : static_cast<int>(ref);
    if (Find(o.dict, "/Type0") != std::string_view::npos) type0.insert(o.number);
  }
  std::map<int, size_t> firstWithStream;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!objects[i].stream.empty()) firstWithStream.emplace(objects[i].number, i);
  }
  std::map<int, ToUnicodeMap> maps;
  for (const auto& f : fontRefs) {
    if (maps.count(f.second)) continue;
    auto it = firstWithStream.find(f.second);
    if (it == firstWithStream.end()) continue;
    ToUnicodeMap m;
    ParseToUnicode(objects[it->second].stream, m);
    if (m.count) maps.emplace(f.second, std::move(m));
  }
  std::map<std::string_view, int> fontNames;
  if (!fontRefs.empty()) {
    for (const PdfObject& o : objects) {
      std::string_view b = o.dict;
      const unsigned char* d = reinterpret_cast<const unsigned char*>(b.data());
      for (size_t i = b.find('/'); i != std::string_view::npos; i = b.find('/', i)) {
        size_t s = i + 1, e = s;
        while (e < b.size() && !IsNameEnd(d[e], false)) ++e;
        size_t p = SkipSpace(d, b.size(), e);
        i = e;
        if (p >= b.size() || !IsDigit(d[p])) continue;
        uint64_t num = ParseDecimal(d, b.size(), p);
        if (num == 0 || num > 0x7FFFFFFF) continue;
        auto ref = fontRefs.find(static_cast<int>(num));
        if (ref == fontRefs.end()) continue;
        if (maps.count(ref->second)) fontNames[b.substr(s, e - s)] = ref->second;
        else if (type0.count(ref->first)) fontNames[b.substr(s, e - s)] = kNoTextFont;
      }
    }
  }
  std::string out;
  bool scanned = false;
  for (const PdfObject& o : objects) {
    std::string_view c = o.stream.empty() ? o.body : std::string_view(o.stream);
    if (!HasText(c)) continue;
    scanned = true;
    ScanContent(c, fontNames, maps, out);
    out.push_back('\n');
    if (out.size() > kOutputStop) break;
  }
  // Blanks are separators we add ourselves: they do not make text.
  size_t printable = 0;
  for (unsigned char ch : out) {
    if (ch > 0x20 && ch != 0x7F) ++printable;
  }
  if (!scanned || printable <= 3) return false;
  result.swap(out);
  return true;
}
