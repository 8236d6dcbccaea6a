/*
 * Turns the XML of a Word package into paragraph blocks and these into the lines of a page sketch,
 * by searching the text for tags rather than building a tree. Styles are parsed before paragraphs,
 * since each paragraph takes what it does not set itself from its style chain. Sizes stay in
 * half-points in the style map, become pixels at 96 dpi in the blocks, and are scaled to the
 * bitmap only in the layout.
 */
#include "Drawer/preview/docx_reader.h"

#include <algorithm>
#include <cmath>

#include "Drawer/preview/xml_scan.h"
#include "Drawer/search/document_text.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/search/zip_reader.h"
#include "common/utf.h"
#include "common/work_count.h"

namespace {

const size_t kBlocks = 400;
// Links of basedOn followed from a paragraph's style; the bound also ends a chain that loops.
const int kStyleChain = 8;
const size_t kLinesPerBlock = 40;

// A value that does not parse gives the fallback; one out of range is clamped, so a size of 5000
// with hi 3276 becomes 3276.
int32_t IntAttribute(std::string_view tag, std::string_view name, int32_t fallback, int32_t lo, int32_t hi) {
  int64_t v;
  if (!ParseXmlInteger(GetXmlAttribute(tag, name), v)) return fallback;
  return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// The "w:val" of the first tag opened by `open`; empty when none.
std::string FirstVal(std::string_view xml, std::string_view open) {
  size_t at = xml.find(open);
  if (at == std::string_view::npos) return std::string();
  return GetXmlAttribute(XmlTagAt(xml, at), "w:val");
}

int32_t FirstSize(std::string_view xml) {
  // The space after the name keeps <w:szCs>, the size for complex scripts, from matching.
  size_t at = xml.find("<w:sz ");
  if (at == std::string_view::npos) return 0;
  return IntAttribute(XmlTagAt(xml, at), "w:val", 0, 0, 3276);
}

int32_t FirstOutline(std::string_view xml) {
  size_t at = xml.find("<w:outlineLvl");
  if (at == std::string_view::npos) return -1;
  return IntAttribute(XmlTagAt(xml, at), "w:val", -1, -1, 9);
}

// A bold element that is on: <w:b/>, or <w:b ...> unless its w:val is 0, false or off.
bool HasBold(std::string_view xml) {
  size_t pos = 0;
  // Both forms end the name after the b, so <w:bCs> and <w:br> do not match. A tag that is off
  // does not end the search: a later one that is on still counts.
  while ((pos = FindEither(xml, "<w:b/>", "<w:b ", pos)) != std::string_view::npos) {
    std::string_view tag = XmlTagAt(xml, pos);
    pos += tag.size();
    std::string val = GetXmlAttribute(tag, "w:val");
    if (val != "0" && val != "false" && val != "off") return true;
  }
  return false;
}

}  // namespace

void ParseDocxStyles(std::string_view xml, DocxStyleMap& styles, int32_t& defaultSize) {
  defaultSize = FirstSize(FirstElementContent(xml, "<w:docDefaults>", "<w:docDefaults ", "</w:docDefaults>"));
  XmlElement e;
  size_t pos = 0;
  while (FindElement(xml, pos, "<w:style ", "<w:style ", "</w:style>", true, e)) {
    pos = e.next;
    CountWork(1 + e.content.size() / 8);
    // Character and table styles stay out of the map, so a chain that reaches one ends there.
    if (e.tag.find("w:type=\"paragraph\"") == std::string_view::npos) continue;
    DocxStyle s;
    s.basedOn = FirstVal(e.content, "<w:basedOn");
    s.size = FirstSize(e.content);
    s.bold = HasBold(e.content);
    s.outlineLevel = FirstOutline(e.content);
    styles[GetXmlAttribute(e.tag, "w:styleId")] = s;
  }
}

std::vector<DocxParagraph> ParseDocxParagraphs(std::string_view xml, const DocxStyleMap& styles, int32_t defaultSize) {
  std::vector<DocxParagraph> blocks;
  // A half-point is 1/144 inch, thus 2/3 pixel at 96 dpi: a default of 22 gives 14.67. Without a
  // default, body text is 12 pixels.
  const float D = defaultSize >= 1 ? defaultSize * 2.0f / 3.0f : 12.0f;
  bool inEmptyRun = false;
  size_t kept = 0;  // text bytes of the blocks so far
  XmlElement p;
  size_t pos = 0;
  // A self-closing <w:p .../> is an empty paragraph and never reaches into the next one.
  while (blocks.size() < kBlocks && kept < kDocxDocumentTextMax && !WorkStopped() &&
         FindElement(xml, pos, "<w:p>", "<w:p ", "</w:p>", false, p)) {
    pos = p.next;
    CountWork(1 + p.content.size() / 8);  // a few passes over the paragraph
    std::string_view props = FirstElementContent(p.content, "<w:pPr>", "<w:pPr ", "</w:pPr>");
    int32_t outline = FirstOutline(props);
    std::string styleId = FirstVal(props, "<w:pStyle");
    std::string jc = FirstVal(props, "<w:jc");
    // Justified text and other values are set flush left.
    int32_t align = jc == "center" ? 2 : jc == "right" ? 1 : 0;
    bool list = props.find("<w:numPr>") != std::string_view::npos || props.find("<w:numPr ") != std::string_view::npos;

    int32_t styleSize = 0, styleOutline = -1;
    bool styleBold = false;
    std::string id = styleId;
    // The nearest style that sets a size or an outline level wins, but bold adds up: a base
    // style's bold stays on even where a derived style turns it off.
    for (int i = 0; i < kStyleChain && !id.empty(); ++i) {
      auto s = styles.find(id);
      if (s == styles.end()) break;
      if (styleSize == 0) styleSize = s->second.size;
      styleBold = styleBold || s->second.bold;
      if (styleOutline == -1) styleOutline = s->second.outlineLevel;
      id = s->second.basedOn;
    }

    int32_t runSize = 0;
    bool runBold = false;
    std::string text;
    const size_t textRoom = std::min(kDocxParagraphTextMax, kDocxDocumentTextMax - kept);
    XmlElement r;
    size_t rpos = 0;
    while (FindElement(p.content, rpos, "<w:r>", "<w:r ", "</w:r>", false, r)) {
      rpos = r.next;
      size_t at = 0;
      // A block is drawn in one font, so its largest run size and any bold run count for the whole
      // of it: runs of 24 and 32 half-points give 32, or 21.33 pixels.
      while ((at = r.content.find("<w:sz ", at)) != std::string_view::npos) {
        std::string_view tag = XmlTagAt(r.content, at);
        at += tag.size();
        runSize = std::max(runSize, IntAttribute(tag, "w:val", 0, 0, 3276));
      }
      runBold = runBold || HasBold(r.content);
      XmlElement t;
      size_t tpos = 0;
      // Text comes from <w:t> alone; tabs and breaks between the pieces add nothing.
      while (FindElement(r.content, tpos, "<w:t>", "<w:t ", "</w:t>", false, t)) {
        tpos = t.next;
        if (text.size() < textRoom) AppendDecodedEntities(t.content, textRoom - text.size(), text);
      }
    }

    DocxParagraph b;
    b.size = runSize > 0 ? runSize * 2.0f / 3.0f : styleSize != 0 ? styleSize * 2.0f / 3.0f : D;
    b.bold = runBold || styleBold;
    b.align = align;
    b.listItem = list;
    if (outline == -1) outline = styleOutline;
    if (outline != -1) {
      // A heading clearly larger than body text keeps its size and gains only space; others get a
      // set size. With D at 14.67 the limit is 14.96, so a level 0 heading of 14.67 becomes 22
      // while one of 21.33 stays.
      if (b.size > D * 1.02f) {
        b.spaceBefore = outline == 0 ? 12.0f : outline <= 2 ? 9.0f : 5.0f;
      } else {
        static const float kSizes[] = {22.0f, 18.0f, 15.5f};
        static const float kSpace[] = {12.0f, 9.0f, 9.0f};
        // The level is 0 to 9 here, as -1 is excluded above and FirstOutline clamps, so the index
        // stays within the table.
        b.size = outline <= 2 ? kSizes[outline] : 14.0f;
        b.spaceBefore = outline <= 2 ? kSpace[outline] : 5.0f;
      }
      b.bold = true;
    }
    // Tested after the heading rules so that these values win, and on the paragraph's own style
    // id, not on its base styles.
    if (styleId == "Title") {
      b.bold = true;
      b.align = 2;
      b.spaceBefore = 6;
      b.size = std::max(b.size, 30.0f);
    } else if (styleId == "Subtitle") {
      b.align = 2;
      b.spaceBefore = 4;
      b.size = std::max(b.size, 16.0f);
    }
    if (text.empty()) {
      // A run of empty paragraphs leaves one spacer block. The layout raises its size 7 to 8,
      // which makes 12 pixels at scale 1.
      if (inEmptyRun) continue;
      inEmptyRun = true;
      DocxParagraph e;
      e.size = 7;
      blocks.push_back(e);
      continue;
    }
    inEmptyRun = false;
    kept += text.size();
    b.text = Utf8ToWide(text.data(), text.size());
    if (list) b.text.insert(0, L"\u2022 ");
    blocks.push_back(std::move(b));
  }
  return blocks;
}

DocxPage ReadDocxPageGeometry(std::string_view xml) {
  DocxPage page;
  size_t at = xml.rfind("<w:sectPr");
  if (at == std::string_view::npos) return page;
  size_t end = xml.find("</w:sectPr>", at);
  std::string_view sect = end == std::string_view::npos ? xml.substr(at, 2048) : xml.substr(at, end - at);
  size_t size = sect.find("<w:pgSz");
  if (size != std::string_view::npos) {
    // Word gives lengths in twentieths of a point, 15 to a pixel at 96 dpi: 11906 makes 793.73. A
    // missing width or one below a pixel keeps the A4 default.
    double w = XmlNumberAttribute(XmlTagAt(sect, size), "w:w", 0, 0, 1e7) / 15;
    if (w >= 1) page.width = static_cast<float>(w);
  }
  size_t margin = sect.find("<w:pgMar");
  if (margin != std::string_view::npos) {
    double m = XmlNumberAttribute(XmlTagAt(sect, margin), "w:left", 0, 0, 1e7) / 15;
    if (m >= 1) page.margin = static_cast<float>(m);
  }
  return page;
}

bool ReadDocxModel(ZipReader& zip, std::vector<DocxParagraph>& blocks, DocxPage& page) {
  std::string document;
  if (!zip.ReadEntry("word/document.xml", 128ull << 20, document) || document.empty()) return false;
  DocxStyleMap styles;
  int32_t defaultSize = 0;
  std::string stylesPart;
  // The styles part is optional: without it the map is empty and the default size 0.
  if (zip.ReadEntry("word/styles.xml", 16ull << 20, stylesPart)) ParseDocxStyles(stylesPart, styles, defaultSize);
  blocks = ParseDocxParagraphs(document, styles, defaultSize);
  page = ReadDocxPageGeometry(document);
  return true;
}

namespace {

// A no-break space is not listed, so lines do not break at it.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }

}  // namespace

bool LayoutDocxPage(const std::vector<DocxParagraph>& blocks, const DocxPage& page, int32_t width, int32_t height,
                    DocxLayout& out) {
  out = DocxLayout();
  if (blocks.empty() || width <= 0 || height <= 0) return false;
  const float s = width / page.width;
  // Written as a negation so that NaN is refused too. On an A4 page a width of 198 gives 0.249 and
  // fails, 199 passes.
  if (!(s >= 0.25f)) return false;
  out.scale = s;
  out.margin = page.margin * s;
  out.textWidth = width - 2 * out.margin;
  float y = 14 * s;
  bool stop = false;
  for (const DocxParagraph& block : blocks) {
    if (stop) break;
    const float size = std::max(8.0f, std::min(block.size, 4000.0f)) * s;
    const float L = 1.5f * size;
    float gap = block.spaceBefore * s;
    DocxLine line;
    line.size = size;
    line.bold = block.bold;
    line.align = block.align;
    if (block.text.empty()) {
      if (y + L > height) break;
      line.spaceBefore = gap;
      out.lines.push_back(line);
      y += L + gap;
      continue;
    }
    // Capacity is counted in font sizes, less 5 percent as the character widths are estimates. A4
    // at scale 1 with size 16 gives 601.73 / 16 * 0.95 = 35.7: 64 narrow characters at 0.55 or 35
    // wide ones.
    float capacity = (out.textWidth / size) * 0.95f;
    if (block.listItem) capacity -= 24 * s / size;
    const std::wstring& text = block.text;
    size_t at = 0;
    size_t cut = 0;
    bool first = true;
    while (at < text.size() && cut < kLinesPerBlock) {
      size_t end = at;
      float sum = 0;
      while (end < text.size()) {
        bool pair = text[end] >= 0xD800 && text[end] <= 0xDBFF && end + 1 < text.size();
        float w = text[end] >= 0x2E80 ? 1.0f : 0.55f;
        // The first character is taken even when the capacity is zero or negative, so every pass
        // moves on.
        if (end > at && sum + w > capacity) break;
        sum += w;
        end += pair ? 2 : 1;
      }
      size_t next = end;
      if (end < text.size()) {
        // Lines end between words: after the last blank, or beside a wide (CJK) character, that the
        // line reaches; a word longer than the line is cut where it must.
        auto breaksBefore = [&text](size_t i) {
          if (text[i] >= 0xDC00 && text[i] <= 0xDFFF) return false;  // inside a surrogate pair
          return IsBlank(text[i]) || IsBlank(text[i - 1]) || text[i] >= 0x2E80 || text[i - 1] >= 0x2E80;
        };
        // With a capacity of 4.5, "hello world" first reaches "hello wo" (8 * 0.55 = 4.4). Walking
        // back finds the break before "world"; the blank is then trimmed and the next line starts
        // at the w.
        size_t b = end;
        while (b > at + 1 && !breaksBefore(b)) --b;
        if (breaksBefore(b)) end = b;
        next = end;
        while (next < text.size() && IsBlank(text[next])) ++next;
        while (end > at + 1 && IsBlank(text[end - 1])) --end;
      }
      ++cut;
      // A line is refused only once another is placed, so back() has a line to take the ellipsis.
      if (y + gap + L > height && !out.lines.empty()) {
        if (end < text.size()) out.lines.back().text += L"\u2026";
        stop = true;
        break;
      }
      line.text = text.substr(at, end - at);
      line.spaceBefore = gap;
      line.listItem = first && block.listItem;
      out.lines.push_back(line);
      y += gap + L;
      // Space before belongs to the block's first line only.
      gap = 0;
      first = false;
      at = next;
    }
    if (!stop && cut == kLinesPerBlock && at < text.size()) {
      line.text = L"\u2026";
      line.spaceBefore = 0;
      line.listItem = false;
      out.lines.push_back(line);
      y += L;
    }
  }
  if (out.lines.empty()) return false;
  // The bottom gets the same 14 * s as the top, within the box height.
  out.height = static_cast<int32_t>(std::min<double>(height, y + 14 * s));
  return width >= 24 && out.height >= 24;
}
