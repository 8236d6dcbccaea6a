/*
 * Turns the bytes of a document into UTF-8 text for the search. ExtractDocumentText reads the file
 * and takes the extension from its path, and ExtractByExtension picks the reader by it, with plain
 * text for an extension it does not list. The readers append to one output string and stop close
 * to ExtractedTextCap; ExtractTextFromBytes then makes the exact cut. DecodeTextFile is shared by
 * text files, HTML and archive members. Long walks ask WorkStopped, and a stopped run reports
 * failure.
 */
#include "Drawer/search/document_text.h"

#include "Drawer/search/text_find.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "Drawer/core/text_helpers.h"
#include "Drawer/search/archive_tar.h"
#include "Drawer/search/compound_file.h"
#include "Drawer/search/pdf_text.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/search/zip_reader.h"
#include "common/utf.h"
#include "common/work_count.h"

// 6 MiB. The readers may run a little past it before they stop.
const size_t ExtractedTextCap = 0x600000;

namespace {

// One less than the cap, so "greater than this" is true as soon as the output reaches the cap.
const size_t kArchiveStop = 0x5FFFFF;        // output past this ends an archive walk
const size_t kMemberTexts = 512;             // members whose text is taken
const uint64_t kOoxmlPartMax = 0x2000000;    // 32 MiB: the most of a package part inflated
const size_t kMemberNameMax = 511;

const char* const kZipTextExtensions[] = {
    ".txt", ".md",  ".log", ".csv", ".json", ".xml", ".html", ".htm", ".css",  ".js",   ".ts",  ".c",
    ".h",   ".cpp", ".hpp", ".cs",  ".java", ".py",  ".rb",   ".go",  ".rs",   ".php",  ".sh",  ".bat",
    ".cmd", ".ps1", ".ini", ".cfg", ".conf", ".yaml", ".yml", ".toml", ".sql", ".rtf"};
const size_t kZipTextExtensionCount = sizeof kZipTextExtensions / sizeof kZipTextExtensions[0];
// ".rtf" must stay the last entry of the list, because leaving off the final one is how tar
// members skip it.
const size_t kTarTextExtensionCount = kZipTextExtensionCount - 1;  // the same without ".rtf"

bool IsXmlSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Members with no "." in their last part, or a listed extension (lower-cased), hold text.
bool IsTextMember(const char* name, size_t length, size_t extensionCount) {
  // For "a.b/readme" base is 4, so the folder's dot is not seen and the member counts as text. For
  // "src/X.CPP" the extension compared is ".cpp".
  size_t base = length;
  while (base > 0 && name[base - 1] != '/') --base;
  size_t dot = length;
  for (size_t i = length; i > base; --i) {
    if (name[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  }
  if (dot == length) return true;
  std::string ext(name + dot, length - dot);
  AsciiLowerInPlace(ext);
  for (size_t i = 0; i < extensionCount; ++i) {
    if (ext == kZipTextExtensions[i]) return true;
  }
  return false;
}

// Zero once the cap is reached, where a plain subtraction would wrap to a huge room.
size_t CapLeft(const std::string& out) { return out.size() < ExtractedTextCap ? ExtractedTextCap - out.size() : 0; }

const size_t kHtmlMarkupMax = 0x1000000;  // 16 MiB of markup are read for their text
const size_t kStopCheckBytes = 0x100000;   // long walks ask whether to stop once per MiB

// Separators: a line end drops the blanks before it; neither is doubled or starts the text.
void EndLine(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
}
void AddBlank(std::string& out) {
  if (!out.empty() && out.back() != ' ' && out.back() != '\n') out.push_back(' ');
}

// At most limit bytes of a text file (an even count), no UTF-8 sequence cut.
size_t TextPrefix(const unsigned char* d, size_t n, size_t limit) {
  if (n <= limit) return n;
  if (d[0] == 0xFF || d[0] == 0xFE) return limit & ~static_cast<size_t>(1);
  // d[limit] can be read because n is larger than limit. With limit 10 and a three-byte character
  // at 8 to 10, k goes back from 10 to 8 and the character is left out whole.
  size_t k = limit;
  while (k > limit - 3 && (d[k] & 0xC0) == 0x80) --k;
  return k;
}

// at must not lie past the end of s, or the subtraction wraps; the walk below passes the position
// of a '<' it has just found.
bool StartsWithAt(const std::string& s, size_t at, const char* prefix, size_t length) {
  return s.size() - at >= length && std::memcmp(s.data() + at, prefix, length) == 0;
}

// Runs of one paragraph join as they are (a run may end inside a word); paragraphs, rows, tabs,
// breaks and cells give the separators.
// cut: the part is a prefix, so a text element may lack its end tag.
void WalkOoxmlPart(const std::string& x, bool cut, std::string& out) {
  static const struct {
    const char* tag;
    size_t length;
    char separator;
  } kBreaks[] = {{"<w:p", 4, '\n'}, {"<a:p", 4, '\n'}, {"<w:tr", 5, '\n'}, {"<a:tr", 5, '\n'}, {"<row", 4, '\n'},
                 {"<w:br", 5, '\n'}, {"<w:cr", 5, '\n'}, {"<a:br", 5, '\n'}, {"<w:tab", 6, ' '},  {"<si", 3, ' '},
                 {"<c", 2, ' '}};
  static const struct {
    const char* tag;
    size_t length;
    const char* end;
    size_t endLength;
  } kTexts[] = {{"<w:t", 4, "</w:t>", 6}, {"<a:t", 4, "</a:t>", 6}, {"<t", 2, "</t>", 4}};
  const size_t n = x.size();
  CountWork(1 + n / 8);  // each byte is looked at a bounded number of times
  size_t i = 0;
  size_t checked = 0;
  while (i < n && out.size() < ExtractedTextCap) {
    if (i - checked >= kStopCheckBytes) {
      if (WorkStopped()) return;
      checked = i;
    }
    const void* lt = std::memchr(x.data() + i, '<', n - i);
    if (!lt) return;
    i = static_cast<size_t>(static_cast<const char*>(lt) - x.data());
    bool done = false;
    for (const auto& b : kBreaks) {
      if (!StartsWithAt(x, i, b.tag, b.length)) continue;
      size_t after = i + b.length;
      // The byte after the tag must end its name: "<w:p" must not take "<w:pPr>", nor "<c" take
      // "<col>". The '/' lets an empty element such as "<w:br/>" give its separator.
      if (after < n && x[after] != '>' && x[after] != '/' && !IsXmlSpace(static_cast<unsigned char>(x[after]))) continue;
      if (b.separator == '\n') EndLine(out);
      else AddBlank(out);
      // One byte on is enough: the search for the next '<' passes the rest of this tag, and the
      // elements inside it are still visited.
      ++i;
      done = true;
      break;
    }
    if (done) continue;
    for (const auto& t : kTexts) {
      if (!StartsWithAt(x, i, t.tag, t.length)) continue;
      size_t after = i + t.length;
      // "<w:t/>" fails this test and is stepped over as an unknown tag; "<w:t />" passes it and is
      // dropped as empty further down.
      if (after < n && x[after] != '>' && !IsXmlSpace(static_cast<unsigned char>(x[after]))) continue;
      size_t gt = x.find('>', after);
      if (gt == std::string::npos) return;
      if (x[gt - 1] == '/') {  // an empty element holds no text
        i = gt + 1;
        done = true;
        break;
      }
      size_t end = x.find(t.end, gt + 1, t.endLength);
      // In a whole part a missing end tag ends the walk. In a cut part the text up to the end of
      // the prefix is still taken.
      if (end == std::string::npos && !cut) return;
      if (end == std::string::npos) end = n;
      AppendDecodedEntities(std::string_view(x).substr(gt + 1, end - gt - 1), CapLeft(out), out);
      i = end == n ? n : end + t.endLength;
      done = true;
      break;
    }
    if (!done) ++i;
  }
}

bool IsOoxmlTextPart(const std::string& name) {
  size_t n = name.size();
  auto ends = [&](const char* s) { size_t k = std::strlen(s); return n >= k && name.compare(n - k, k, s) == 0; };
  auto begins = [&](const char* s) { return name.compare(0, std::strlen(s), s) == 0; };
  if (name == "word/document.xml" || name == "xl/sharedStrings.xml") return true;
  // The length tests ask for at least one character between the prefix and ".xml": 19 + 1 + 4 = 24
  // for sheets, 16 + 1 + 4 = 21 for slides.
  if (begins("xl/worksheets/sheet") && n >= 24 && ends(".xml")) return true;
  return begins("ppt/slides/slide") && n > 20 && ends(".xml");
}

// A, B ... as the ASCII digits of one base; -1 when c is not one.
int DigitValue(unsigned char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Values past the last code point, and lone surrogates, become U+FFFD.
void AppendCodePoint(uint32_t cp, std::string& out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  AppendUtf8(cp, out);
}

}  // namespace

void CapUtf8(std::string& text, size_t cap) {
  if (text.size() <= cap) return;
  // text[cap] is the first byte to go. If it continues a character, the cut moves back to the lead
  // byte: with cap 5 and a two-byte character at 4 and 5, four bytes stay.
  size_t k = cap;
  while (k > 0 && cap - k < 3 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
  text.resize(k);
}

// Encodes the value as given; surrogates and values past 0x10FFFF are replaced in AppendCodePoint,
// not here. 0x20AC takes the third branch and gives E2 82 AC.
void AppendUtf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0xFFFF) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | ((cp >> 18) & 0x07)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string DecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendDecodedEntities(text, SIZE_MAX, out);
  return out;
}

void AppendDecodedEntities(std::string_view text, size_t limit, std::string& out) {
  // cap is a size for the whole of out, with limit counted from what it already holds. The min
  // keeps the sum from wrapping when DecodeEntities passes SIZE_MAX for no limit.
  const size_t cap = out.size() + std::min(limit, SIZE_MAX - out.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && out.size() < cap) {
    const void* amp = std::memchr(text.data() + i, '&', n - i);
    size_t at = amp ? static_cast<size_t>(static_cast<const char*>(amp) - text.data()) : n;
    // One byte past the cap shows whether the cut falls inside a sequence.
    size_t room = cap - out.size();
    out.append(text, i, std::min(at - i, room < SIZE_MAX ? room + 1 : room));
    if (at == n || out.size() >= cap) break;
    // The name ends within 10 bytes of the '&' or the '&' is text: never a search to the end.
    const size_t window = std::min<size_t>(10, n - at - 1);
    const void* end = std::memchr(text.data() + at + 1, ';', window);
    size_t semi = end ? static_cast<size_t>(static_cast<const char*>(end) - text.data()) : std::string::npos;
    if (semi == std::string::npos) {
      // Just the '&' is used up, so the characters after it are read again as ordinary text and "a
      // & b" comes out unchanged.
      out.push_back('&');
      i = at + 1;
      continue;
    }
    std::string_view name = text.substr(at + 1, semi - at - 1);
    if (name == "amp") out.push_back('&');
    else if (name == "lt") out.push_back('<');
    else if (name == "gt") out.push_back('>');
    else if (name == "quot") out.push_back('"');
    else if (name == "apos") out.push_back('\'');
    else if (!name.empty() && name[0] == '#') {
      bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      uint32_t v = 0;
      for (size_t k = hex ? 2 : 1; k < name.size(); ++k) {
        int d = DigitValue(static_cast<unsigned char>(name[k]), hex);
        // The digits before a bad one still count: "&#65z;" gives "A".
        if (d < 0) break;
        v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);  // at most 8 digits: no overflow
      }
      AppendCodePoint(v, out);
    } else {
      // A name not known here, such as "&nbsp;", stays as written, with its '&' and ';'.
      out.append(text, at, semi - at + 1);
    }
    i = semi + 1;
  }
  // Takes back the extra byte added above, or the part of a decoded character that went over the
  // cap.
  CapUtf8(out, cap);
}

// A byte order mark is looked for first, since UTF-16 text is full of zero bytes that the later
// test takes for binary data. An empty result means no text was found.
std::string DecodeTextFile(const unsigned char* d, size_t n) {
  if (n == 0) return std::string();
  if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return std::string(reinterpret_cast<const char*>(d + 3), n - 3);
  if (n >= 2 && ((d[0] == 0xFF && d[1] == 0xFE) || (d[0] == 0xFE && d[1] == 0xFF))) {
    bool little = d[0] == 0xFF;
    std::wstring w;
    w.reserve((n - 2) / 2);
    // FF FE 41 00 gives "A". An odd byte at the end has no partner and is left out.
    for (size_t i = 2; i + 1 < n; i += 2) {
      w.push_back(static_cast<wchar_t>(little ? (d[i] | (d[i + 1] << 8)) : ((d[i] << 8) | d[i + 1])));
    }
    return WideToUtf8(w);
  }
  size_t head = n < 4096 ? n : 4096;
  if (std::memchr(d, 0, head)) return std::string();
  size_t i = 0;
  bool valid = true;
  while (i < n) {
    unsigned char c = d[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The number of continuation bytes that the lead byte calls for; 0 marks a byte that cannot
    // start a character.
    size_t follow = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    // A character cut off at the end of the data also makes it invalid, which is why TextPrefix
    // backs up to a character boundary before handing over a prefix.
    if (follow == 0 || n - i - 1 < follow) {
      valid = false;
      break;
    }
    for (size_t k = 1; k <= follow; ++k) {
      if ((d[i + k] & 0xC0) != 0x80) valid = false;
    }
    if (!valid) break;
    i += follow + 1;
  }
  if (valid) return std::string(reinterpret_cast<const char*>(d), n);
  // One bad sequence sends the whole text through the system code page, not just the part after
  // it.
  return CodePageToUtf8(reinterpret_cast<const char*>(d), n, AnsiCodePage());
}

void HtmlToText(const std::string& html, std::string& out) {
  // Lower-casing in place keeps the length, so a position found in one string holds in the other.
  // Tags are matched in the copy, while the text comes from the original with its case.
  std::string lower = html;
  AsciiLowerInPlace(lower);
  const size_t n = html.size();
  CountWork(1 + n / 8);
  size_t i = 0;
  while (i < n && out.size() < ExtractedTextCap) {
    size_t lt = html.find('<', i);
    if (lt == std::string::npos) lt = n;
    if (lt > i) out += DecodeEntities(html.substr(i, std::min(lt - i, CapLeft(out))));
    if (lt == n) return;
    bool script = lower.compare(lt, 7, "<script") == 0;
    if (script || lower.compare(lt, 6, "<style") == 0) {
      // Everything up to the end tag is jumped over, so a '<' inside a script is not taken for
      // markup. With no end tag the rest of the page is dropped.
      size_t end = lower.find(script ? "</script" : "</style", lt + 1);
      if (end == std::string::npos) return;
      size_t gt = lower.find('>', end);
      i = gt == std::string::npos ? n : gt + 1;
      out.push_back('\n');
      continue;
    }
    size_t gt = html.find('>', lt);
    if (gt == std::string::npos) return;
    // These are prefixes: "</h" takes "</h1>" as well as "</head>", and "</l" takes "</li>".
    static const char* const kBreaks[] = {"</p", "</di", "<br", "</tr", "</h", "</l", "</td"};
    for (const char* b : kBreaks) {
      if (lower.compare(lt, std::strlen(b), b) == 0) {
        out.push_back('\n');
        break;
      }
    }
    i = gt + 1;
  }
}

bool ExtractOoxmlText(const unsigned char* data, size_t size, std::string& out) {
  ZipArchive zip;
  if (!ZipOpenMemory(zip, data, size)) return false;
  bool read = false;
  std::string part;
  for (size_t i = 0; i < ZipCount(zip); ++i) {
    CountWork(1);
    const ZipEntryStat* e = ZipStat(zip, i);
    if (WorkStopped()) return false;
    if (e->name.size() > kMemberNameMax || !IsOoxmlTextPart(e->name)) continue;
    // A part that cannot be inflated is passed over; the other parts may still give text.
    if (!ZipExtractPrefix(zip, i, kOoxmlPartMax, part)) continue;
    read = true;
    // When the entry is larger than the prefix limit, the walk is told that the part is cut, so
    // that a text element left open at the end is kept.
    WalkOoxmlPart(part, e->size > kOoxmlPartMax, out);
    if (out.size() >= ExtractedTextCap) break;
  }
  return read && !out.empty();
}

bool ExtractZipMembersText(const unsigned char* data, size_t size, std::string& out) {
  ZipArchive zip;
  if (!ZipOpenMemory(zip, data, size)) return false;
  size_t taken = 0;
  std::string bytes;
  for (size_t i = 0; i < ZipCount(zip) && taken < kMemberTexts; ++i) {
    CountWork(1);
    if (WorkStopped()) return false;
    const ZipEntryStat* e = ZipStat(zip, i);
    if (e->folder || e->name.empty()) continue;
    // The name goes in before the extension is looked at, so an archive can be found by a picture
    // or program it holds.
    out += e->name;
    out.push_back('\n');
    if (IsTextMember(e->name.data(), e->name.size(), kZipTextExtensionCount)) {
      // Only as much as the cap still allows is inflated: the declared size is not trusted.
      if (ZipExtractPrefix(zip, i, CapLeft(out), bytes)) {
        out += DecodeTextFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        out.push_back('\n');
        // Counts just the members that were read as text; a run of names alone is ended by the
        // output size below.
        ++taken;
      }
    }
    if (out.size() > kArchiveStop) break;
  }
  return !out.empty();
}

bool ExtractTarMembersText(const unsigned char* d, size_t n, std::string& out) {
  MemorySource source(d, n);
  size_t taken = 0;
  bool stopped = false;
  WalkTar(source, n, [&](const TarMember& m) {
    if (WorkStopped()) {
      // The ordinary ends of the walk return false too, but their text is kept; the flag tells the
      // two apart.
      stopped = true;
      return false;
    }
    if (m.folder) return true;
    out.append(m.name, 0, CapLeft(out));
    out.push_back('\n');
    if (m.dataInArchive && IsTextMember(m.name.data(), m.name.size(), kTarTextExtensionCount)) {
      // The room is asked for again because the name has just used some of it. The bytes are read
      // straight from d, so dataInArchive has to be tested first.
      size_t take = m.dataSize < CapLeft(out) ? static_cast<size_t>(m.dataSize) : CapLeft(out);
      out += DecodeTextFile(d + m.dataPos, take);
      out.push_back('\n');
      ++taken;
    }
    return out.size() <= kArchiveStop && taken < kMemberTexts;
  });
  return !stopped && !out.empty();
}

namespace {

// Groups whose text is no part of the document: the tables, the document's properties and pictures.
bool IsRtfNonTextDestination(std::string_view word) {
  static const char* const kWords[] = {"fonttbl", "colortbl", "stylesheet", "info", "listtable",
                                       "listoverridetable", "revtbl", "rsidtbl", "filetbl", "pict"};
  for (const char* w : kWords) {
    if (word == w) return true;
  }
  return false;
}

}  // namespace

bool ExtractRtfText(const unsigned char* d, size_t n, std::string& out) {
  std::string pending;
  uint32_t high = 0;          // a high surrogate waiting for its low half
  unsigned codePage = 0;      // the document's own (\ansicpg), 0 for the system's
  size_t depth = 0;           // open groups
  size_t skipFrom = 0;        // the depth of the group being skipped, 0 when none
  bool groupStart = false;    // nothing read yet in the group just opened
  auto flush = [&]() {
    if (pending.empty()) return;
    // A high surrogate followed by ordinary bytes can no longer find its low half, so its
    // replacement goes out ahead of them.
    if (high) AppendUtf8(0xFFFD, out), high = 0;
    std::string text;
    if (codePage) text = CodePageToUtf8(pending.data(), pending.size(), codePage);
    // A code page this build cannot decode falls back to the system's.
    if (text.empty()) text = CodePageToUtf8(pending.data(), pending.size(), AnsiCodePage());
    out += text;
    pending.clear();
  };
  auto keep = [&](char c) {
    if (!skipFrom) pending.push_back(c);
  };
  auto unit = [&](uint32_t v) {
    if (skipFrom) return;
    if (v >= 0xD800 && v <= 0xDBFF) {
      if (high) AppendUtf8(0xFFFD, out);
      high = v;
      return;
    }
    if (v >= 0xDC00 && v <= 0xDFFF) {
      // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      if (high) AppendUtf8(0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00), out);
      else AppendUtf8(0xFFFD, out);
      high = 0;
      return;
    }
    if (high) AppendUtf8(0xFFFD, out), high = 0;
    AppendCodePoint(v, out);
  };
  auto skipGroup = [&]() {
    // A group inside a skipped one must not replace skipFrom, or the skip would end at the inner
    // brace. At depth 0 there is no group to skip, and 0 already means none.
    if (!skipFrom && depth > 0) {
      flush();
      skipFrom = depth;
    }
  };
  auto isLetter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  size_t fallback = 1;  // characters after each \u that stand in for it (\ucN)
  CountWork(1 + n / 8);
  size_t i = 0;
  size_t checked = 0;
  while (i < n && out.size() < ExtractedTextCap) {
    if (i - checked >= kStopCheckBytes) {
      if (WorkStopped()) return false;
      checked = i;
    }
    // Plain bytes wait in pending, where the loop's test of out cannot see them; without this
    // flush a long plain document would run past the cap unnoticed.
    if (pending.size() >= ExtractedTextCap) flush();
    unsigned char c = d[i];
    if (c == '{') {
      ++depth;
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      if (depth > 0) --depth;
      // With skipFrom 2, the brace that takes depth from 3 to 2 changes nothing; the one that
      // takes it from 2 to 1 ends the skip.
      if (skipFrom && depth < skipFrom) skipFrom = 0;
      groupStart = false;
      ++i;
      continue;
    }
    // Raw line ends are no text in RTF. groupStart is left as it is, so a destination word may
    // stand on the line after its '{'.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    bool opening = groupStart;
    groupStart = false;
    if (c != '\\') {
      keep(static_cast<char>(c));
      ++i;
      continue;
    }
    unsigned char next = i + 1 < n ? d[i + 1] : 0;
    if (next == '*') {  // an optional destination: none of it is text read here
      skipGroup();
      i += 2;
      continue;
    }
    if (next == '\'' && n - i >= 4) {
      int hi = DigitValue(d[i + 2], true), lo = DigitValue(d[i + 3], true);
      // \'e9 gives the byte 0xE9. With a bad hex digit all four bytes are dropped.
      if (hi >= 0 && lo >= 0) keep(static_cast<char>(hi * 16 + lo));
      i += 4;
      continue;
    }
    if ((next == 'u' || next == 'U') && i + 2 < n && (d[i + 2] == '-' || isDigit(d[i + 2]))) {
      if (!skipFrom) flush();
      size_t k = i + 2;
      bool negative = d[k] == '-';
      if (negative) ++k;
      uint32_t v = 0;
      for (; k < n && isDigit(d[k]); ++k) {
        if (v <= 0x10FFFF) v = v * 10 + (d[k] - '0');  // long runs stay out of range, never wrap
      }
      if (negative) v = v <= 32768 ? 65536 - v : 0xFFFD;
      unit(v);
      if (k < n && d[k] == ' ') ++k;
      // Skip the stand-in characters: a plain byte or an escaped \'hh each count as one.
      for (size_t left = fallback; left > 0 && k < n; --left) {
        if (d[k] == '\\' && n - k >= 4 && d[k + 1] == '\'') k += 4;
        else if (d[k] == '\\' || d[k] == '{' || d[k] == '}') break;
        else ++k;
      }
      i = k;
      continue;
    }
    // Optional hyphens vanish inside their word; non-breaking spaces and hyphens are themselves.
    if (next == '-' || next == '~' || next == '_') {
      if (next != '-') keep(next == '~' ? ' ' : '-');
      i += 2;
      continue;
    }
    if (next == '\\' || next == '{' || next == '}') {
      keep(static_cast<char>(next));
      i += 2;
      continue;
    }
    // A backslash with no letter after it gives an empty word that matches nothing; k is already
    // past the backslash, so the walk still moves on.
    size_t k = i + 1;
    while (k < n && isLetter(d[k])) ++k;
    std::string_view word(reinterpret_cast<const char*>(d) + i + 1, k - i - 1);
    // The word names a destination just when it comes first in its group, as in {\fonttbl ...}.
    if (opening && IsRtfNonTextDestination(word)) skipGroup();
    bool uc = word == "uc";
    // Paragraphs, lines, rows and sections end a line; cells and tabs give a blank.
    bool line = word == "par" || word == "line" || word == "row" || word == "sect" || word == "page";
    if (!skipFrom && (line || word == "cell" || word == "tab")) {
      // EndLine and AddBlank look at the last byte of out, so the waiting text has to be there
      // first; otherwise the separator would land in front of it.
      flush();
      if (line) EndLine(out);
      else AddBlank(out);
    }
    size_t digits = k;
    bool negative = k < n && d[k] == '-';
    while (k < n && (d[k] == '-' || isDigit(d[k]))) ++k;
    uint64_t value = 0;
    for (size_t j = digits + (negative ? 1 : 0); j < k && isDigit(d[j]); ++j) {
      // Growth stops once the value is past 32 bits, so a long run of digits cannot wrap.
      if (value <= 0xFFFFFFFFull) value = value * 10 + (d[j] - '0');
    }
    if (uc) {
      fallback = 0;
      for (size_t j = digits; j < k && j < digits + 2; ++j) fallback = isDigit(d[j]) ? fallback * 10 + (d[j] - '0') : fallback;
    }
    if (word == "ansicpg" && !negative && value > 0 && value < 65536) {
      // Bytes gathered so far are decoded before the code page changes under them.
      flush();
      codePage = static_cast<unsigned>(value);
    }
    // A single space ends a control word and is no text. It has to be passed before the \bin jump,
    // because the raw bytes start after it.
    if (k < n && d[k] == ' ') ++k;
    if (word == "bin" && !negative) {  // raw bytes, braces among them, that are never text
      // A count larger than what is left, say 500 with 20 bytes to go, lands on the end of the
      // data.
      k += value < n - k ? static_cast<size_t>(value) : n - k;
    }
    i = k;
  }
  flush();
  // Reached with a value when the document ends on a high surrogate and flush had no bytes to
  // write.
  if (high) AppendUtf8(0xFFFD, out);
  return !out.empty();
}

namespace {

bool ExtractByExtension(const unsigned char* data, size_t size, const std::wstring& ext, std::string& out) {
  auto is = [&](const wchar_t* e) { return WideCompareNoCase(ext.c_str(), e) == 0; };
  if (is(L".docx") || is(L".xlsx") || is(L".pptx")) return ExtractOoxmlText(data, size, out) && !out.empty();
  if (is(L".pdf")) return ExtractPdfText(data, size, out);
  if (is(L".doc")) return ExtractDocText(data, size, out);
  if (is(L".xls")) return ExtractXlsText(data, size, out);
  if (is(L".ppt")) return ExtractPptFileText(data, size, out);
  if (is(L".zip")) return ExtractZipMembersText(data, size, out);
  if (is(L".tar")) return ExtractTarMembersText(data, size, out);
  if (is(L".rtf")) return ExtractRtfText(data, size, out);
  if (is(L".html") || is(L".htm") || is(L".xhtml")) {
    std::string decoded = DecodeTextFile(data, TextPrefix(data, size, kHtmlMarkupMax));
    if (decoded.empty()) return false;
    HtmlToText(decoded, out);
    return !out.empty();
  }
  // Unlisted and missing extensions end here. Data with a zero byte near its start and no byte
  // order mark gives an empty string, and so false.
  out = DecodeTextFile(data, TextPrefix(data, size, ExtractedTextCap));
  return !out.empty();
}

}  // namespace

bool ExtractTextFromBytes(const unsigned char* data, size_t size, const std::wstring& ext, std::string& out) {
  // A stopped extraction's text is partial: nobody takes it.
  if (!ExtractByExtension(data, size, ext, out) || WorkStopped()) return false;
  CapUtf8(out, ExtractedTextCap);
  return true;
}

bool ExtractDocumentText(const std::wstring& path, std::string& out, bool lowerCase) {
  std::string bytes;
  if (!ReadDocumentFile(path, bytes)) return false;
  // The last dot of the whole path is taken. For "C:\a.b\notes" that gives ".b\notes", which
  // equals no listed extension, so the file is read as plain text.
  size_t dot = path.rfind(L'.');
  std::wstring ext = dot == std::wstring::npos ? std::wstring() : path.substr(dot);
  std::string text;
  if (!ExtractTextFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), ext, text) ||
      text.empty()) {
    return false;
  }
  if (lowerCase) text = FoldUtf8(text);
  // out is first touched here, so after a failure the caller's string is as it was.
  out.swap(text);
  return true;
}
