// One document-preview reader (chosen at build time) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Drawer/preview/docx_reader.h"
#include "Drawer/preview/pptx_reader.h"
#include "Drawer/preview/psd_thumbnail.h"
#include "Drawer/preview/sheet_grid.h"
#include "Drawer/preview/text_snippet.h"
#include "Drawer/preview/xlsx_reader.h"
#include "common/utf.h"
#include "tests/support/fuzz_work_budget.h"

// The build picks one branch; each gives the input to a reader and passes what it yields on to the
// layout where there is one. The budget is set from the input's size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
#if defined(FUZZ_FORMAT_xlsx)
  SheetGrid grid;
  if (ReadXlsxGrid(data, size, grid)) {
    SheetLayout layout;
    LayoutSheetGrid(grid, 520, 400, layout);
  }
#elif defined(FUZZ_FORMAT_docx)
  // The XML parts themselves, then the package.
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  // The same bytes serve as the styles part, the document part and the page geometry, so the
  // parsers are reached without a valid zip around them.
  DocxStyleMap styles;
  int32_t def = 0;
  ParseDocxStyles(xml, styles, def);
  std::vector<DocxParagraph> blocks = ParseDocxParagraphs(xml, styles, def);
  DocxLayout layout;
  LayoutDocxPage(blocks, ReadDocxPageGeometry(xml), 520, 600, layout);
  DocxPage page;
  ZipReader zip;
  zip.bytes.assign(data, data + size);
  // Most inputs are no zip, so the package path runs only when Open succeeds; it replaces the
  // blocks parsed above.
  if (zip.Open() && ReadDocxModel(zip, blocks, page)) LayoutDocxPage(blocks, page, 1040, 800, layout);
#elif defined(FUZZ_FORMAT_pptx)
  SlideModel model;
  std::string_view xml(reinterpret_cast<const char*>(data), size);
  ReadSlideSize(xml, model);
  ParseSlideShapes(xml, model);
  int32_t H = 0;
  std::vector<SlideTextLine> lines;
  LayoutSlideSketch(model, 520, 400, H, lines);
  // A model of its own keeps shapes from the bare XML out of the packaged reading.
  SlideModel packaged;
  ZipReader zip;
  zip.bytes.assign(data, data + size);
  if (zip.Open()) ReadPptxModel(zip, packaged);
#elif defined(FUZZ_FORMAT_delimited)
  SheetGrid grid;
  // The parity of the size picks the flag, so both settings are tried without spending an input
  // byte.
  if (ParseDelimitedTable(data, size, size % 2 == 0, grid)) {
    SheetLayout layout;
    LayoutSheetGrid(grid, 520, 400, layout);
  }
#elif defined(FUZZ_FORMAT_psd)
  MemorySource source(data, size);
  uint64_t offset = 0;
  uint32_t length = 0;
  // A found thumbnail must lie inside the input. Testing the offset first keeps the subtraction
  // from wrapping: with size 100 and offset 90, a length of 20 exceeds the 10 left and traps.
  if (FindPsdThumbnail(source, size, offset, length) && (offset > size || length > size - offset)) __builtin_trap();
#else
  // Text: the first line is the query, the rest the document.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t lf = bytes.find('\n');
  // Without a line feed the query is empty. The text below is converted from all the bytes, so the
  // query line is part of it too.
  std::wstring query = lf == std::string::npos ? std::wstring() : Utf8ToWide(bytes.data(), lf);
  std::wstring text = Utf8ToWide(bytes.data(), bytes.size());
  std::wstring snippet;
  std::vector<HitRange> hits;
  if (BuildQuerySnippet(text, query, snippet, hits)) {
    for (const HitRange& r : hits) {
      // A hit must be a non-empty range within the snippet, since its ends are used as positions
      // in that string.
      if (r.begin < 0 || r.end > static_cast<int32_t>(snippet.size()) || r.begin >= r.end) __builtin_trap();
    }
  }
  TextPreviewFromUtf8(bytes);
#endif
  return 0;
}
