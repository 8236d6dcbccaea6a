// Word packages (.docx/.docm) into paragraph blocks and the first page's geometry, and the layout of
// those blocks as lines of a page sketch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Drawer/search/zip_reader.h"

struct DocxStyle {
  std::string basedOn;
  int32_t size = 0;  // half-points, 0 unset
  bool bold = false;
  int32_t outlineLevel = -1;
};
using DocxStyleMap = std::map<std::string, DocxStyle>;

struct DocxParagraph {
  std::wstring text;  // list items begin with "• "
  float size = 0;     // pixels at 96 dpi
  bool bold = false;
  int32_t align = 0;  // 0 left, 1 right, 2 centred
  bool listItem = false;
  float spaceBefore = 0;
};

struct DocxPage {
  float width = 793.7333f;  // pixels at 96 dpi (A4)
  float margin = 96;        // left, and taken for the right too
};

// word/styles.xml: the paragraph styles and the default size in half-points (0 when none).
void ParseDocxStyles(std::string_view xml, DocxStyleMap& styles, int32_t& defaultSize);
// Text kept of one paragraph and of all of them, in UTF-8 bytes: more than the 40 lines of a block
// and the lines of a page sketch hold.
const size_t kDocxParagraphTextMax = 0x8000;
const size_t kDocxDocumentTextMax = 0x100000;

// At most 400 blocks of word/document.xml, their text within the bounds above.
std::vector<DocxParagraph> ParseDocxParagraphs(std::string_view xml, const DocxStyleMap& styles, int32_t defaultSize);
// Page width and left margin of the document's last section.
DocxPage ReadDocxPageGeometry(std::string_view xml);

// The opened package: its blocks and page. False when it has no document part.
bool ReadDocxModel(ZipReader& zip, std::vector<DocxParagraph>& blocks, DocxPage& page);

struct DocxLine {
  std::wstring text;
  float size = 0;         // scaled
  bool bold = false;
  int32_t align = 0;
  bool listItem = false;  // first line of a list block
  float spaceBefore = 0;  // scaled, first line of a block only
};
struct DocxLayout {
  float scale = 0;
  float margin = 0;     // scaled left margin
  float textWidth = 0;
  int32_t height = 0;   // bitmap height
  std::vector<DocxLine> lines;
};
// The lines that fit a width x height bitmap; false when nothing can be drawn.
bool LayoutDocxPage(const std::vector<DocxParagraph>& blocks, const DocxPage& page, int32_t width, int32_t height,
                    DocxLayout& out);
