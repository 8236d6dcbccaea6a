// The document chain run on real files: the order of its sources, the drawn sheet, page and slide
// probed by pixel, Photoshop and drawing thumbnails, snippets and the PDF stand-in under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Drawer/preview/document_preview.h"
#include "Drawer/preview/docx_reader.h"
#include "Drawer/preview/document_sources.h"
#include "Drawer/preview/pdf_page.h"
#include "Drawer/preview/pptx_reader.h"
#include "Drawer/preview/sheet_grid.h"
#include "common/utf.h"
#include "tests/Drawer/core/drawer_files.h"
#include "tests/Drawer/preview/preview_fixtures.h"
#include "tests/Drawer/search/zip_builder.h"
#include "tests/support/gdiplus_environment.h"

namespace {

::testing::Environment* const gdiplusEnv = ::testing::AddGlobalTestEnvironment(new testsupport::GdiplusEnvironment);

// The log the fakes append to, in the order the chain calls them. It outlives a test, so SetUp
// clears it, and a test that builds twice clears it in between.
std::vector<std::string> Calls;
uint32_t ThumbW = 0, ThumbH = 0;  // what the fake shell thumbnail answers (0: none)
// The first five bytes FakePdf was handed, to show that the memory block holds the file's content.
std::string PdfSeen;

// The caller owns the bitmap.
Gdiplus::Bitmap* NewBitmap(uint32_t w, uint32_t h) {
  return new Gdiplus::Bitmap(static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppARGB);
}

Gdiplus::Bitmap* FakePdf(HGLOBAL pdf, int width, uint32_t& w, uint32_t& h) {
  Calls.push_back("pdf " + std::to_string(width));
  const char* bytes = static_cast<const char*>(GlobalLock(pdf));
  PdfSeen.assign(bytes, 5);
  GlobalUnlock(pdf);
  return NoPdfPage(pdf, width, w, h);
}
// Answers no, which keeps the chain off the zip members of a drawing.
bool FakeCdr(const std::wstring&) {
  Calls.push_back("cdr");
  return false;
}
// Success is told through ok as well as the pointer: with ThumbW at 0 it gives false, a zero width
// and null; otherwise a new bitmap of the set size.
Gdiplus::Bitmap* FakeThumbnail(const std::wstring&, int width, int height, uint32_t& w, uint32_t& h, bool& ok) {
  Calls.push_back("shell " + std::to_string(width) + "x" + std::to_string(height));
  ok = ThumbW > 0;
  w = ThumbW;
  h = ThumbH;
  return ok ? NewBitmap(w, h) : nullptr;
}
// Defines a source that logs its own name and size, such as "workbook 520x400", and then yields no
// picture with a zero size, so the chain moves on. #name makes the log text and the function
// suffix come from the same word.
#define FAKE_OFFICE(name)                                                                                  \
  Gdiplus::Bitmap* Fake_##name(const PreviewRequest&, int width, int height, uint32_t& w, uint32_t& h) { \
    Calls.push_back(#name " " + std::to_string(width) + "x" + std::to_string(height));                    \
    w = h = 0;                                                                                            \
    return nullptr;                                                                                       \
  }
FAKE_OFFICE(workbook)
FAKE_OFFICE(table)
FAKE_OFFICE(word)
FAKE_OFFICE(slide)

// A w x h picture encoded as PNG (or JPEG) by GDI+.
std::string PngBytes(int w, int h, bool jpeg = false) {
  // The class ids of GDI+'s built-in encoders are fixed, so no search through the installed
  // encoders is needed.
  const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  const CLSID jpg = {0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
  IStream* stream = nullptr;
  std::string bytes;
  // TRUE ties the memory to the stream: the final Release frees it, so the bytes must be copied
  // out before. A failure here or in Save gives an empty string.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return bytes;
  if (picture.Save(stream, jpeg ? &jpg : &png, nullptr) == Gdiplus::Ok) {
    // Saving leaves the stream position behind the written data. The size is asked for first and
    // the position set back to the start, or Read would return nothing.
    STATSTG stat{};
    LARGE_INTEGER zero{};
    stream->Stat(&stat, STATFLAG_NONAME);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG got = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    bytes.resize(got);
  }
  stream->Release();
  return bytes;
}

// Copies a bitmap's pixels once, so the tests can look at many points without locking it again. A
// null bitmap leaves a 0 x 0 probe, on which At must not be called; At checks no bounds.
struct Probe {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  explicit Probe(Gdiplus::Bitmap* b) {
    if (!b) return;
    w = static_cast<int>(b->GetWidth());
    h = static_cast<int>(b->GetHeight());
    pixels.resize(static_cast<size_t>(w) * h);
    Gdiplus::Rect all(0, 0, w, h);
    // With ImageLockModeUserInputBuf GDI+ fills the vector instead of a buffer of its own. The
    // stride of exactly w * 4 leaves no gap between rows, which the index y * w + x in At relies
    // on.
    Gdiplus::BitmapData data{};
    data.Width = w;
    data.Height = h;
    data.Stride = w * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    b->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppARGB, &data);
    b->UnlockBits(&data);
  }
  // The mask drops alpha, so colours compare as plain RGB.
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
  // Dark means a channel average under 140, a sum below 420. The grid's own colours stay above it:
  // the border 0xB0B0BA sums to 176 + 176 + 186 = 538, so lines and bands do not count as text.
  bool Ink(int x, int y) const {
    uint32_t p = At(x, y);
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 140;
  }
};

class DocumentChain : public ::testing::Test {
 protected:
  // The fakes' settings are globals, so what an earlier test left behind is reset here.
  void SetUp() override {
    folder = drawertest::NewScratchFolder(L"docchain");
    Calls.clear();
    ThumbW = ThumbH = 0;
  }
  // Tests replace the global source table wholly or in part; putting the defaults back keeps fakes
  // out of the next test. The last picture is freed here, the earlier ones in Build.
  void TearDown() override {
    DocumentSourceTable = DefaultDocumentSources();
    delete result.image;
    drawertest::RemoveTree(folder);
  }
  void UseFakes() {
    // The entries are filled by position, so this order must follow the table's members.
    DocumentSourceTable = {FakePdf, FakeCdr, FakeThumbnail, Fake_workbook, Fake_table, Fake_word, Fake_slide};
  }
  std::wstring Put(const std::wstring& name, const std::string& bytes) {
    std::wstring path = folder + L"\\" + name;
    drawertest::WriteBytes(path, bytes);
    return path;
  }
  // The size is passed separately from the file and need not match it: the sheet test gives 5000
  // and expects the caption to say 4.8 KB.
  void Build(const std::wstring& path, uint64_t size, const std::wstring& query = L"", int bw = 260, int bh = 200) {
    PreviewRequest request;
    request.path = path;
    request.boxWidth = bw;
    request.boxHeight = bh;
    request.fileSize = size;
    request.kind = 5;
    request.query = query;
    // The fixture owns the picture, so the old one goes before the result is overwritten.
    delete result.image;
    result = PreviewResult();
    // Starts as true, so a false afterwards shows that the builder itself fell back to text.
    result.visual = true;
    BuildDocumentPreview(request, result);
  }
  std::wstring folder;
  PreviewResult result;
};

}  // namespace

TEST_F(DocumentChain, TriesEverySourceInOrderThenFallsBackToText) {
  UseFakes();
  const std::string pdf = "%PDF-1.4\nnot really a document, only its first bytes\n";
  Build(Put(L"report.pdf", pdf), pdf.size());
  // The first round asks for twice the 260 x 200 box, 520 x 400, and the PDF source gets the width
  // alone. Once all have declined, the shell is asked again at the plain box size before text is
  // used.
  std::vector<std::string> expected = {"pdf 520", "cdr", "shell 520x400", "workbook 520x400", "table 520x400",
                                       "word 520x400", "slide 520x400", "shell 260x200"};
  EXPECT_EQ(Calls, expected);
  EXPECT_EQ(PdfSeen, "%PDF-");
  EXPECT_FALSE(result.visual);
  EXPECT_FALSE(result.trim);
  EXPECT_EQ(result.image, nullptr);
  EXPECT_EQ(result.caption, L"PDF \u00B7 " + std::to_wstring(pdf.size()) + L" B");

  Calls.clear();
  Build(Put(L"report2.pdf", "%PDX-1.4 and more"), 17);  // not a PDF: the renderer is not asked
  EXPECT_EQ(Calls.front(), "cdr");
}

TEST_F(DocumentChain, ShellThumbnailsMustExceed128PixelsBothWays) {
  UseFakes();
  std::wstring path = Put(L"drawing.xyz", "0123456789abcdef");
  // Large enough in height, one pixel short in width: both sides have to pass 128.
  ThumbW = 128, ThumbH = 300;
  Build(path, 16);
  EXPECT_FALSE(result.visual);  // refused at both sizes
  EXPECT_EQ(Calls.back(), "shell 260x200");
  EXPECT_EQ(result.caption, L"XYZ \u00B7 16 B");
  EXPECT_EQ(result.text, L"0123456789abcdef");
  Calls.clear();
  ThumbW = 129, ThumbH = 129;
  Build(path, 16);
  EXPECT_TRUE(result.visual);
  EXPECT_TRUE(result.trim);
  // The thumbnail keeps its own 129 pixels and is not enlarged to the 520 asked for.
  EXPECT_EQ(result.width, 129u);
  EXPECT_EQ(Calls.back(), "shell 520x400");  // the first attempt wins; no sketch is tried
}

TEST_F(DocumentChain, SheetGridPixels) {
  std::wstring path = Put(L"sheet.xlsx", previewtest::Fixture("sheet.xlsx"));
  Build(path, 5000);
  ASSERT_TRUE(result.visual);
  ASSERT_NE(result.image, nullptr);
  EXPECT_EQ(result.caption, L"Spreadsheet \u00B7 4.8 KB");
  EXPECT_EQ(result.width, 520u);
  // Points become pixels at 4 / 3: 12.8 points are 17.07, cut to 17. The height below is cut after
  // adding up the rows, 5 * 17.07 = 85.3, so it is 85 + 20 = 105.
  const int row = static_cast<int>(12.8 * 4 / 3);  // LibreOffice's rows are 12.8 points high
  EXPECT_EQ(result.height, static_cast<uint32_t>(5 * 12.8 * 4 / 3) + 20);  // five rows under the header band
  Probe p(result.image);
  // Width of the row-number column and height of the header band, in pixels.
  const int R = 30, H0 = 20;
  EXPECT_EQ(p.At(R + 3, 3), 0xF1F1F4u);   // header band
  EXPECT_EQ(p.At(3, H0 + 30), 0xF1F1F4u);  // row-number column
  EXPECT_EQ(p.At(R, H0 + 30), 0xD0D0D4u);  // grid line after the row numbers
  EXPECT_EQ(p.At(R + 60, H0), 0xD0D0D4u);        // line under the header band
  EXPECT_EQ(p.At(R + 60, H0 + row), 0xD0D0D4u);  // line under the first row
  EXPECT_EQ(p.At(R + 60, H0 + row + 5), 0xFFFFFFu);
  for (uint32_t border : {p.At(0, 60), p.At(p.w - 1, 60), p.At(100, 0), p.At(100, p.h - 1)}) EXPECT_EQ(border, 0xB0B0BAu);
  int ink = 0;
  // Stays between the grid lines: with row 17 these are the pixel rows 38 to 53.
  for (int x = R + 1; x < 300; ++x)
    for (int y = H0 + row + 1; y < H0 + 2 * row; ++y) ink += p.Ink(x, y);
  EXPECT_GT(ink, 40);  // cell text of the second row
  // Here a pixel also counts when it merely differs from the band and line colours, so the faint
  // edges of small letters are seen too.
  int headerInk = 0;
  for (int x = R + 1; x < 300; ++x)
    for (int y = 1; y < H0; ++y) headerInk += p.Ink(x, y) || (p.At(x, y) != 0xF1F1F4u && p.At(x, y) != 0xD0D0D4u);
  EXPECT_GT(headerInk, 10);  // column letters
}

TEST_F(DocumentChain, TablesDecodeTheirEncodings) {
  // "名称,数量" and "苹果,12" in code page 936.
  const std::string gbk = "\xC3\xFB\xB3\xC6,\xCA\xFD\xC1\xBF\r\n\xC6\xBB\xB9\xFB,12\r\n";
  // These bytes are not valid UTF-8, so the right characters appear only if the reader turns to
  // the other code page.
  SheetGrid grid;
  ASSERT_TRUE(ParseDelimitedTable(reinterpret_cast<const unsigned char*>(gbk.data()), gbk.size(), false, grid));
  EXPECT_EQ(grid.cells[0][0].text, L"\u540D\u79F0");
  EXPECT_EQ(grid.cells[1][0].text, L"\u82F9\u679C");
  // The cell holding the number 12 gets alignment 1.
  EXPECT_EQ(grid.cells[1][1].align, 1);
  Build(Put(L"fruit.csv", gbk), gbk.size());
  ASSERT_TRUE(result.visual);
  EXPECT_EQ(result.width, 520u);
  EXPECT_EQ(result.caption, L"Spreadsheet \u00B7 " + std::to_wstring(gbk.size()) + L" B");
}

TEST_F(DocumentChain, WordPageKeepsInkInsideTheMargins) {
  std::wstring path = Put(L"page.docx", previewtest::Fixture("page.docx"));
  Build(path, 6000);
  ASSERT_TRUE(result.visual);
  ASSERT_NE(result.image, nullptr);
  Probe p(result.image);
  EXPECT_EQ(p.w, 520);
  // The fixture is read a second time to learn the page's own margin and width, which are then
  // scaled to the 520 pixels of the drawn page.
  std::string bytes = previewtest::Fixture("page.docx");
  std::vector<DocxParagraph> blocks;
  DocxPage page;
  ASSERT_TRUE(ReadDocxModel(*OpenedZip(bytes), blocks, page));
  const int margin = static_cast<int>(page.margin * 520 / page.width);
  int inside = 0, outside = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      if (!p.Ink(x, y)) continue;
      // One pixel of slack on either side allows for the margin having been cut to a whole pixel.
      if (x >= margin - 1 && x <= p.w - margin + 1) ++inside;
      else ++outside;
    }
  // Without a minimum of ink a blank page would pass the check on the margins.
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(p.At(5, 5), 0xFFFFFFu);
}

TEST_F(DocumentChain, SlideTitleIsCentredInItsBox) {
  std::string bytes = previewtest::Fixture("slide.pptx");
  std::wstring path = Put(L"slide.pptx", bytes);
  Build(path, bytes.size());
  ASSERT_TRUE(result.visual);
  ASSERT_NE(result.image, nullptr);
  SlideModel model;
  ASSERT_TRUE(ReadPptxModel(*OpenedZip(bytes), model));
  int32_t H = 0;
  std::vector<SlideTextLine> lines;
  // Repeats the layout with the doubled box of the preview, 520 x 400, so its lines lie where the
  // drawn ones do.
  ASSERT_TRUE(LayoutSlideSketch(model, 520, 400, H, lines));
  ASSERT_FALSE(lines.empty());
  Probe p(result.image);
  EXPECT_EQ(p.h, H);
  const SlideTextLine& title = lines[0];
  // Starting values beyond either edge let the first dark pixel set both; a title without ink
  // leaves right at -1, which fails the width check below.
  int left = p.w, right = -1;
  for (int y = static_cast<int>(title.top); y < static_cast<int>(title.top + title.height) && y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.Ink(x, y)) left = std::min(left, x), right = std::max(right, x);
  ASSERT_GT(right, left + 50);
  const double centre = title.left + title.width / 2;
  // The middle of the ink is compared with the middle of the line's box, with three pixels allowed
  // for letter shapes and rounding.
  EXPECT_NEAR((left + right) / 2.0, centre, 3.0);
}

// A Photoshop file whose thumbnail resource holds the JPEG.
std::string PsdWithThumbnail(const std::string& jpeg) {
  // Appends the low n bytes of v, highest first: 1036 in two bytes becomes 04 0C.
  auto be = [](std::string& s, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string thumb;
  be(thumb, 1, 4);
  // The 64 x 48 written here stays the same whatever JPEG is passed. The wide picture below still
  // comes out at 520 x 260, so the result's size is taken from the JPEG itself.
  be(thumb, 64, 4);
  be(thumb, 48, 4);
  thumb += std::string(8, '\0');
  be(thumb, jpeg.size(), 4);
  be(thumb, 24, 2);
  be(thumb, 1, 2);
  thumb += jpeg;
  std::string resource = "8BIM";
  be(resource, 1036, 2);
  // An empty name, padded to two bytes.
  resource += std::string(2, '\0');
  be(resource, thumb.size(), 4);
  resource += thumb;
  // The data is padded to an even length, but the length written before it leaves the pad byte
  // out. The section length further down includes it.
  if (resource.size() % 2) resource.push_back('\0');
  std::string psd = "8BPS";
  be(psd, 1, 2);
  // With the signature and version, these zeros complete a 26-byte file header.
  psd += std::string(20, '\0');
  be(psd, 0, 4);
  be(psd, resource.size(), 4);
  psd += resource + std::string(64, '\0');
  return psd;
}

// The default sources run first and give no picture for this file. The embedded thumbnail is then
// taken at 64 x 48, so the 128 pixel minimum of shell thumbnails does not apply to it.
TEST_F(DocumentChain, PhotoshopThumbnailAfterThePictureSteps) {
  std::string jpeg = previewtest::Fixture("thumb.jpg");
  ASSERT_GT(jpeg.size(), 100u);
  std::string psd = PsdWithThumbnail(jpeg);
  Build(Put(L"art.psd", psd), psd.size());
  ASSERT_TRUE(result.visual);
  EXPECT_EQ(result.width, 64u);
  EXPECT_EQ(result.height, 48u);
  EXPECT_FALSE(result.trim);
  EXPECT_EQ(result.caption, L"PSD \u00B7 " + std::to_wstring(psd.size()) + L" B");
}

// Embedded pictures are decoded to twice the card, as the other document sources draw, so the
// cache keeps no more than that.
TEST_F(DocumentChain, EmbeddedPicturesAreFittedToTheCard) {
  // The width decides: 520 / 2080 is 0.25, less than 400 / 1040, so 1040 rows become 260.
  std::string psd = PsdWithThumbnail(PngBytes(2080, 1040, true));
  Build(Put(L"wide.psd", psd), psd.size());
  ASSERT_TRUE(result.visual);
  EXPECT_EQ(result.width, 520u);
  EXPECT_EQ(result.height, 260u);
  // Replaces one entry and leaves the default sources in the others.
  DocumentSourceTable.isZipBasedCdr = [](const std::wstring&) { return true; };
  // Here the height decides: 400 / 1600 is 0.25, so 800 columns become 200.
  std::string zip = BuildZip({{"previews/thumbnail.png", PngBytes(800, 1600)}});
  Build(Put(L"tall.cdr", zip), zip.size());
  ASSERT_TRUE(result.visual);
  EXPECT_EQ(result.width, 200u);
  EXPECT_EQ(result.height, 400u);
}

TEST_F(DocumentChain, DrawingFallsBackToThePagePicture) {
  DocumentSourceTable.isZipBasedCdr = [](const std::wstring&) { return true; };
  // The first member is zeros and too long to be read as a picture, so the chain has to try the
  // next name instead of giving up. The page picture fits the card and keeps its 200 x 150.
  std::vector<ZipMember> members = {{"previews/thumbnail.png", std::string(49u << 20, '\0')},
                                    {"previews/page1.png", PngBytes(200, 150)}};
  std::string zip = BuildZip(members);
  Build(Put(L"art.cdr", zip), zip.size());
  ASSERT_TRUE(result.visual);
  EXPECT_EQ(result.width, 200u);  // the 49 MiB thumbnail is over the limit
  EXPECT_EQ(result.height, 150u);
}

TEST_F(DocumentChain, SnippetAroundTheQueryHit) {
  // The long run before the first hit forces the snippet to start mid-text, hence the leading
  // ellipsis. The query matches without regard to case while the text keeps its own.
  std::string text = std::string(100, 'x') + " the Alpha line\nsecond alpha\n";
  std::wstring path = Put(L"notes.txt", text);
  Build(path, text.size(), L"alpha");
  EXPECT_FALSE(result.visual);
  ASSERT_FALSE(result.text.empty());
  EXPECT_EQ(result.text[0], L'\u2026');
  ASSERT_EQ(result.hits.size(), 2u);
  // Hit positions count within the snippet, ellipsis included, not within the file.
  EXPECT_EQ(result.text.substr(result.hits[0].begin, 5), L"Alpha");
  EXPECT_EQ(result.text.substr(result.hits[1].begin, 5), L"alpha");
  EXPECT_EQ(result.caption, L"TXT \u00B7 " + std::to_wstring(text.size()) + L" B");
  Build(path, text.size(), L"alpha gamma");  // a word without a hit: the plain preview, no hits
  EXPECT_TRUE(result.hits.empty());
  EXPECT_EQ(result.text.substr(0, 3), L"xxx");
}

TEST(PdfPage, WineGetsTheNoPageStandInAndTheRealPathReturnsSafely) {
  if (SystemHasPdfRenderer()) GTEST_SKIP() << "a system with the PDF renderer";
  EXPECT_EQ(DefaultDocumentSources().pdfFirstPage, &NoPdfPage);
  // The real path asks for the activation factory before the stream bridge, which aborts here.
  const char pdf[] = "%PDF-1.4\n%%EOF\n";
  // The block is movable, so it has to be locked to get a pointer for the copy; sizeof takes in
  // the closing zero byte.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof pdf);
  ASSERT_NE(memory, nullptr);
  memcpy(GlobalLock(memory), pdf, sizeof pdf);
  GlobalUnlock(memory);
  OleInitialize(nullptr);
  // Set to 1 beforehand, so the zero width afterwards shows that the failing call cleared it.
  uint32_t w = 1, h = 1;
  EXPECT_EQ(RenderPdfFirstPage(memory, 520, w, h), nullptr);
  EXPECT_EQ(w, 0u);
  OleUninitialize();
}
