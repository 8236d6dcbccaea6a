#include "Drawer/search/pdf_text.h"

#include <zlib.h>

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "Drawer/search/document_text.h"
#include "Drawer/search/pdf_content.h"
#include "Drawer/search/pdf_fonts.h"
#include "Drawer/search/work_stop.h"
#include "common/work_count.h"

namespace {

const size_t kObjectBodyMax = 41943040;      // 40 MiB
const uint64_t kStreamOutMax = 0x2000000;    // 32 MiB inflated per stream
const uint64_t kDocumentOutMax = 0x10000000; // 256 MiB inflated per document, all streams together
const uint64_t kObjStmKeptMax = 0x4000000;   // 64 MiB of object streams held for their members
const uint64_t kObjStmMembersMax = 100000;  // members of all object streams of a document together

// Bodies and raw streams point into the file's bytes or into a kept object stream; streams are
// decoded one at a time when they are needed and dropped after.
struct PdfObject {
  int number = 0;
  std::string_view body;  // dictionary (and raw stream) bytes, or an object-stream member
  std::string_view dict;  // the body before "stream"
  std::string_view raw;   // the stream as stored
  bool hasStream = false;
  bool flate = false;
  bool skipped = false;   // an image, a font program or an unknown filter: never text
};

bool IsPdfSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

size_t Find(std::string_view s, std::string_view what, size_t from = 0) { return s.find(what, from); }
bool Has(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// zlib stream into out, at most `left` bytes of it, which it takes from `left`; false when it is
// damaged or nothing is left. A stream longer than the cap is cut there.
bool InflateStream(std::string_view in, uint64_t& left, std::string& out) {
  const uint64_t cap = left < kStreamOutMax ? left : kStreamOutMax;
  if (cap == 0) return false;
  z_stream z;
  std::memset(&z, 0, sizeof z);
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  uint64_t fed = 0;
  uint64_t guess = static_cast<uint64_t>(in.size()) * 4 + 65536;
  out.resize(static_cast<size_t>(guess < cap ? guess : cap));
  uint64_t produced = 0;
  int rc = Z_OK;
  for (;;) {
    if (z.avail_in == 0 && fed < in.size()) {
      uint64_t take = in.size() - fed < 0x40000000u ? in.size() - fed : 0x40000000u;
      z.avail_in = static_cast<uInt>(take);
      fed += take;
    }
    if (produced == out.size()) {
      if (out.size() >= cap) break;
      // A new buffer of exactly the grown size: resize may round its capacity up past the cap.
      uint64_t grown = static_cast<uint64_t>(out.size()) * 2;
      std::string bigger(static_cast<size_t>(grown < cap ? grown : cap), '\0');
      std::memcpy(&bigger[0], out.data(), out.size());
      out.swap(bigger);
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
  left -= produced;
  if (rc != Z_STREAM_END && produced < cap) {
    out.clear();
    out.shrink_to_fit();
    return false;
  }
  out.resize(static_cast<size_t>(produced));
  return true;
}

// Font programs hold glyphs, never page text: inflating them only costs time and adds noise.
bool IsFontProgram(std::string_view dict) {
  return Has(dict, "/Length1") || Has(dict, "/Type1C") || Has(dict, "/CIDFontType0C") || Has(dict, "/OpenType");
}

void LocateStream(PdfObject& o) {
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
  if (end == std::string_view::npos) {  // its bytes are still stream data, never text
    o.skipped = true;
    return;
  }
  o.hasStream = true;
  o.raw = o.body.substr(start, end - start);
  o.flate = Has(o.dict, "/FlateDecode");
  // Filters other than Flate are not decoded: their bytes are no text either; nor are
  // cross-reference streams and attached files.
  o.skipped = Has(o.dict, "/Image") || IsFontProgram(o.dict) || (!o.flate && Has(o.dict, "/Filter")) ||
              Has(o.dict, "/XRef") || Has(o.dict, "/EmbeddedFile");
}

// The decoded stream; false (out empty) when it is skipped, damaged or absent. Inflating takes
// from the document's budget `left`.
bool DecodeStream(const PdfObject& o, uint64_t& left, std::string& out) {
  std::string().swap(out);  // the last stream's buffer goes before this one grows
  if (!o.hasStream || o.skipped) return false;
  if (o.flate) return InflateStream(o.raw, left, out);
  out.assign(o.raw.data(), o.raw.size());
  return true;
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
      LocateStream(o);
      objects.push_back(o);
    }
    pos = e + 6;
  }
}

// Members of object streams, appended after the scanned objects; their bytes live in kept.
void UnpackObjectStreams(std::deque<PdfObject>& objects, uint64_t& inflateLeft, std::deque<std::string>& kept) {
  const size_t scanned = objects.size();
  uint64_t keptBytes = 0;
  uint64_t membersLeft = kObjStmMembersMax;
  std::string s;
  for (size_t i = 0; i < scanned; ++i) {
    if (!objects[i].hasStream || !Has(objects[i].dict, "/ObjStm")) continue;
    std::string_view dict = objects[i].dict;
    size_t nAt = FindPdfKey(dict, "/N"), firstAt = FindPdfKey(dict, "/First");
    if (nAt == std::string_view::npos || firstAt == std::string_view::npos) continue;
    const unsigned char* dd = reinterpret_cast<const unsigned char*>(dict.data());
    size_t p = nAt + 2;
    uint64_t count = ParseDecimal(dd, dict.size(), p);
    p = firstAt + 6;
    uint64_t first = ParseDecimal(dd, dict.size(), p);
    if (count < 1 || membersLeft == 0 || !DecodeStream(objects[i], inflateLeft, s) || s.empty()) continue;
    const uint64_t len = s.size();
    if (first > len || keptBytes + len > kObjStmKeptMax) continue;
    // A pair takes at least "1 0 " of the stream: a count beyond that is not believed.
    if (count > (len + 1) / 4) count = (len + 1) / 4;
    if (count > membersLeft) count = membersLeft;
    const unsigned char* sd = reinterpret_cast<const unsigned char*>(s.data());
    std::vector<std::pair<uint64_t, uint64_t>> pairs;
    size_t q = 0;
    bool ok = true;
    uint64_t turns = 0;
    for (uint64_t k = 0; k < count; ++k) {
      ++turns;
      // A number that is no digits ends the table.
      size_t at = q;
      uint64_t num = ParseDecimal(sd, s.size(), q);
      if (q == at || !IsDigit(sd[q - 1])) break;
      at = q;
      uint64_t off = ParseDecimal(sd, s.size(), q);
      if (q == at || !IsDigit(sd[q - 1])) break;
      pairs.emplace_back(num, off);
      if (q >= s.size()) {
        ok = false;
        break;
      }
    }
    CountWork(turns);
    if (!ok || pairs.empty()) continue;
    membersLeft -= pairs.size();
    kept.push_back(std::move(s));
    s = std::string();
    keptBytes += len;
    std::string_view held(kept.back());
    for (size_t k = 0; k < pairs.size(); ++k) {
      // first + offset is computed in 64 bits from values bounded by the stream length.
      uint64_t off = pairs[k].second, next = k + 1 < pairs.size() ? pairs[k + 1].second : len - first;
      if (off > len - first || next > len - first || off >= next) continue;
      if (pairs[k].first == 0 || pairs[k].first > 0x7FFFFFFF) continue;
      PdfObject m;
      m.number = static_cast<int>(pairs[k].first);
      m.body = held.substr(static_cast<size_t>(first + off), static_cast<size_t>(next - off));
      m.dict = m.body;
      objects.push_back(m);
    }
  }
}

size_t SkipSpace(const unsigned char* d, size_t n, size_t p) {
  while (p < n && IsPdfSpace(d[p])) ++p;
  return p;
}

// "/Type /Font" (not a descriptor or a font file).
bool IsFontDict(std::string_view dict) {
  for (size_t at = Find(dict, "/Type"); at != std::string_view::npos; at = Find(dict, "/Type", at + 5)) {
    const unsigned char* d = reinterpret_cast<const unsigned char*>(dict.data());
    size_t p = SkipSpace(d, dict.size(), at + 5);
    if (dict.compare(p, 5, "/Font") != 0) continue;
    if (p + 5 == dict.size()) return true;
    unsigned char c = d[p + 5];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return true;
  }
  return false;
}

struct Document {
  std::deque<PdfObject> objects;
  std::map<int, size_t> firstByNumber;
};

std::string_view BodyOf(const void* context, int number) {
  const Document& doc = *static_cast<const Document*>(context);
  auto it = doc.firstByNumber.find(number);
  return it == doc.firstByNumber.end() ? std::string_view() : doc.objects[it->second].dict;
}

// Names end at white space or a delimiter.
bool IsNameEnd(unsigned char c) {
  return IsPdfSpace(c) || c == '/' || c == '<' || c == '>' || c == ']' || c == '[' || c == '(' || c == ')';
}

}  // namespace

void ReadPdfLiteral(const unsigned char* d, size_t n, size_t& i, std::string& bytes) {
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
  Document doc;
  std::deque<std::string> kept;  // object streams whose members are in use
  uint64_t inflateLeft = kDocumentOutMax;
  ScanObjects(data, size, doc.objects);
  UnpackObjectStreams(doc.objects, inflateLeft, kept);
  const std::deque<PdfObject>& objects = doc.objects;
  std::multimap<int, size_t> withStream;
  for (size_t i = 0; i < objects.size(); ++i) {
    doc.firstByNumber.emplace(objects[i].number, i);
    if (objects[i].hasStream && !objects[i].skipped) withStream.emplace(objects[i].number, i);
  }

  // Fonts: the last object of a number wins; each character map is parsed once.
  size_t budget = PdfFontBudget;
  std::map<int, PdfFont> fonts;
  std::map<int, PdfCodeMap> maps;
  std::set<int> mapsTried;
  std::string stream;
  for (const PdfObject& o : objects) {
    if (WorkStopped()) return false;
    size_t t = Find(o.dict, "/ToUnicode");
    if (t == std::string_view::npos && !IsFontDict(o.dict)) continue;
    PdfFont font;
    ReadPdfFontMetrics(o.dict, BodyOf, &doc, font, budget);
    if (t != std::string_view::npos) {
      const unsigned char* dd = reinterpret_cast<const unsigned char*>(o.dict.data());
      size_t p = SkipSpace(dd, o.dict.size(), t + 10);
      uint64_t ref = ParseDecimal(dd, o.dict.size(), p);
      int cmap = ref > 0x7FFFFFFF ? 0 : static_cast<int>(ref);
      if (cmap > 0 && mapsTried.insert(cmap).second) {
        // The first object of that number whose stream has something in it.
        auto range = withStream.equal_range(cmap);
        for (auto it = range.first; it != range.second; ++it) {
          if (!DecodeStream(objects[it->second], inflateLeft, stream) || stream.empty()) continue;
          PdfCodeMap m;
          ParsePdfCodeMap(stream, m, budget);
          if (!m.Empty()) maps.emplace(cmap, std::move(m));
          break;
        }
      }
      auto m = maps.find(cmap);
      font.map = m == maps.end() ? nullptr : &m->second;
      font.noText = !font.map && font.type0;
    }
    fonts[o.number] = std::move(font);
  }
  stream = std::string();

  PdfFontNames fontNames;
  if (!fonts.empty()) {
    for (const PdfObject& o : objects) {
      std::string_view b = o.dict;
      const unsigned char* d = reinterpret_cast<const unsigned char*>(b.data());
      for (size_t i = b.find('/'); i != std::string_view::npos; i = b.find('/', i)) {
        size_t s = i + 1, e = s;
        while (e < b.size() && !IsNameEnd(d[e])) ++e;
        size_t p = SkipSpace(d, b.size(), e);
        i = e;
        if (p >= b.size() || !IsDigit(d[p])) continue;
        uint64_t num = ParseDecimal(d, b.size(), p);
        if (num == 0 || num > 0x7FFFFFFF) continue;
        auto f = fonts.find(static_cast<int>(num));
        if (f != fonts.end()) fontNames[b.substr(s, e - s)] = &f->second;
      }
    }
  }

  // Contents one at a time: a stream's text or, for objects without one, the body.
  std::string out;
  bool scanned = false;
  for (const PdfObject& o : objects) {
    if (WorkStopped()) return false;
    if (o.skipped || Has(o.dict, "/ObjStm")) continue;
    std::string_view c = o.body;
    if (o.hasStream) {
      if (!DecodeStream(o, inflateLeft, stream)) continue;
      c = stream;
    }
    if (!Has(c, "BT") || !(Has(c, "Tj") || Has(c, "TJ"))) continue;
    scanned = true;
    ScanPdfContent(c, fontNames, out, ExtractedTextCap);
    if (out.size() >= ExtractedTextCap) break;
    out.push_back('\n');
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
