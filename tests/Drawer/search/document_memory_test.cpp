// Hostile documents against the extractors' memory: thousands of fonts with character maps, many
// large streams, a small workbook that inflates to hundreds of megabytes. Every allocation made
// through operator new is counted here, so the peak of one extraction can be checked.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "Drawer/preview/docx_reader.h"
#include "Drawer/search/document_text.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {

std::atomic<size_t> gLive{0}, gPeak{0};
const size_t kHeader = 16;  // keeps the block aligned for any type

void* Allocate(size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) return nullptr;
  *static_cast<size_t*>(p) = n;
  size_t live = gLive.fetch_add(n) + n;
  size_t peak = gPeak.load();
  while (live > peak && !gPeak.compare_exchange_weak(peak, live)) {
  }
  return static_cast<char*>(p) + kHeader;
}

void Release(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - kHeader;
  gLive.fetch_sub(*reinterpret_cast<size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

const size_t kPeakMax = 256u << 20;

struct Measured {
  bool ok = false;
  size_t outputSize = 0;
  size_t peak = 0;  // above what was live before the call
};

Measured Extract(const std::string& bytes, const wchar_t* extension) {
  Measured r;
  std::string out;
  size_t before = gLive.load();
  gPeak.store(before);
  r.ok = ExtractTextFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), extension, out);
  r.peak = gPeak.load() - before;
  r.outputSize = out.size();
  if (std::getenv("SHOW_PEAK")) std::printf("peak %zu KiB, output %zu bytes\n", r.peak >> 10, r.outputSize);
  return r;
}

// chunk repeated times, deflated as a zlib stream (raw for ZIP members) without holding the whole.
std::string DeflateRepeated(const std::string& head, const std::string& chunk, size_t times, const std::string& tail,
                            bool raw, uint32_t* crc = nullptr) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, raw ? -MAX_WBITS : MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out;
  char buffer[1 << 16];
  uLong sum = crc32(0, nullptr, 0);
  auto feed = [&](const std::string& s, int flush) {
    sum = crc32(sum, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head, Z_NO_FLUSH);
  for (size_t i = 0; i < times; ++i) feed(chunk, Z_NO_FLUSH);
  feed(tail, Z_FINISH);
  deflateEnd(&z);
  if (crc) *crc = static_cast<uint32_t>(sum);
  return out;
}

std::string Obj(int n, const std::string& dict, const std::string* stream = nullptr) {
  std::string s = std::to_string(n) + " 0 obj\n" + dict;
  if (stream) s += "\nstream\n" + *stream + "\nendstream";
  return s + "\nendobj\n";
}

// Fonts each with a ToUnicode map of its own covering 8,000 codes, all named in one resource dictionary.
std::string ManyFontsPdf(int fonts) {
  std::string pdf = "%PDF-1.5\n", names = "<</Font<<";
  const std::string map = "beginbfrange <0000> <1F3F> <0041> endbfrange";
  for (int i = 0; i < fonts; ++i) {
    int font = 10 + 2 * i;
    pdf += Obj(font, "<</Type/Font/Subtype/Type0/ToUnicode " + std::to_string(font + 1) + " 0 R>>");
    pdf += Obj(font + 1, "<</Length " + std::to_string(map.size()) + ">>", &map);
    names += "/F" + std::to_string(i) + " " + std::to_string(font) + " 0 R";
  }
  std::string content = "BT /F0 10 Tf <00000001000200030004> Tj ET";
  pdf += Obj(2, names + ">>>>") + Obj(3, "<</Length 40>>", &content);
  return pdf + "trailer\n<<>>\n%%EOF\n";
}

TEST(DocumentMemory, ThousandsOfFontsKeepMapsSmall) {
  for (int fonts : {4000, 30000}) {
    Measured r = Extract(ManyFontsPdf(fonts), L".pdf");
    EXPECT_TRUE(r.ok) << fonts;
    EXPECT_EQ(r.outputSize, 6u) << fonts;  // "ABCDE" and the line feed
    EXPECT_LT(r.peak, kPeakMax) << fonts << " fonts: peak " << (r.peak >> 20) << " MiB";
  }
}

TEST(DocumentMemory, LargeStreamsAreDecodedOneAtATime) {
  // Eight streams of 48 MiB each (not text), then a page.
  std::string big = DeflateRepeated("", std::string(1 << 20, '0'), 48, "", false);
  std::string pdf = "%PDF-1.5\n";
  for (int i = 0; i < 8; ++i) pdf += Obj(10 + i, "<</Filter/FlateDecode/Length " + std::to_string(big.size()) + ">>", &big);
  std::string page = "BT (the page text) Tj ET";
  pdf += Obj(3, "<</Length 24>>", &page) + "trailer\n<<>>\n%%EOF\n";
  Measured r = Extract(pdf, L".pdf");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.outputSize, 14u);
  EXPECT_LT(r.peak, kPeakMax) << "peak " << (r.peak >> 20) << " MiB";
}

TEST(DocumentMemory, HugeOutputsStopAtTheCap) {
  std::string words;
  while (words.size() < (1 << 20)) words += "harbour pilot ";
  // Three sheets of 100 MiB text each, and a PDF whose one page shows 100 MiB of strings.
  std::vector<ZipMember> sheets;
  for (int i = 1; i <= 3; ++i) {
    ZipMember m;
    m.name = "xl/worksheets/sheet" + std::to_string(i) + ".xml";
    m.prepacked = true;
    std::string head = "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>", tail = "</t></is></c></row></sheetData></worksheet>";
    m.packed = DeflateRepeated(head, words, 100, tail, true, &m.crc);
    m.size = head.size() + words.size() * 100 + tail.size();
    sheets.push_back(m);
  }
  std::string xlsx = BuildZip(sheets);
  std::string shows = "BT (" + words + ") Tj ET\n";
  std::string page = DeflateRepeated("", shows, 100, "", false);
  std::string pdf = "%PDF-1.5\n" + Obj(3, "<</Filter/FlateDecode/Length " + std::to_string(page.size()) + ">>", &page) +
                    "trailer\n<<>>\n%%EOF\n";
  struct {
    const char* what;
    const std::string& bytes;
    const wchar_t* extension;
  } cases[] = {{"xlsx", xlsx, L".xlsx"}, {"pdf", pdf, L".pdf"}};
  for (const auto& c : cases) {
    EXPECT_LT(c.bytes.size(), 2u << 20) << c.what;
    Measured r = Extract(c.bytes, c.extension);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_LE(r.outputSize, ExtractedTextCap) << c.what;
    EXPECT_GT(r.outputSize, ExtractedTextCap - 1024) << c.what;
    EXPECT_LT(r.peak, kPeakMax) << c.what << ": peak " << (r.peak >> 20) << " MiB";
  }
}

TEST(DocumentMemory, AParagraphOfManyMegabytesCostsWhatItsSketchKeeps) {
  // One paragraph of 48 MiB of text in a package of a few hundred KiB: the page sketch keeps its
  // first 32 KiB, and beside the document part itself little more is held.
  ZipMember m;
  m.name = "word/document.xml";
  m.prepacked = true;
  std::string head = "<w:document><w:body><w:p><w:r><w:t>", tail = "</w:t></w:r></w:p></w:body></w:document>";
  m.packed = DeflateRepeated(head, std::string(1 << 20, 'x'), 48, tail, true, &m.crc);
  m.size = head.size() + (48u << 20) + tail.size();
  std::string docx = BuildZip({m});
  ZipReader zip;
  zip.bytes.assign(docx.begin(), docx.end());
  ASSERT_TRUE(zip.Open());
  std::vector<DocxParagraph> blocks;
  DocxPage page;
  size_t before = gLive.load();
  gPeak.store(before);
  ASSERT_TRUE(ReadDocxModel(zip, blocks, page));
  size_t peak = gPeak.load() - before;
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].text.size(), kDocxParagraphTextMax);
  EXPECT_LT(peak, m.size + (16u << 20)) << "peak " << (peak >> 20) << " MiB";
}

}  // namespace
