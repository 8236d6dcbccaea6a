// Word paragraphs and page layout, slide shapes and their sketch layout.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Drawer/preview/docx_reader.h"
#include "Drawer/preview/pptx_reader.h"
#include "Drawer/search/work_stop.h"
#include "tests/Drawer/preview/preview_fixtures.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {

// Wraps finished runs in one paragraph. Nothing is escaped, so `props` and `runs` must already be
// well-formed XML.
std::string Para(const std::string& props, const std::string& runs) {
  return "<w:p><w:pPr>" + props + "</w:pPr>" + runs + "</w:p>";
}
// `text` goes in as raw XML: a caller who wants an ampersand passes "&amp;", which is what the
// entity case below relies on.
std::string TextRun(const std::string& props, const std::string& text) {
  return "<w:r><w:rPr>" + props + "</w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Heading1 has no size or bold of its own and names Base, which is declared after it, so a
// paragraph gets them only if the chain is followed once both styles are known. The default of 21
// half-points is 10.5 points, or 14 pixels at 96 dpi.
const char* kStyles =
    "<w:styles><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"21\"/></w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:basedOn w:val=\"Base\"/><w:pPr><w:outlineLvl w:val=\"0\"/>"
    "</w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:rPr><w:b/><w:sz w:val=\"36\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:rPr><w:b/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Title\"><w:rPr><w:sz w:val=\"28\"/></w:rPr></w:style></w:styles>";

// Runs styles and body through the two parsers in the order a document needs: the style map and
// default size first, then the paragraphs that look them up. Null `styles` leaves the map empty
// and the default at 0, as for a document without a styles part.
std::vector<DocxParagraph> Parse(const std::string& body, const char* styles = kStyles) {
  DocxStyleMap map;
  int32_t def = 0;
  if (styles) ParseDocxStyles(styles, map, def);
  return ParseDocxParagraphs("<w:document><w:body>" + body + "</w:body></w:document>", map, def);
}

}  // namespace

TEST(DocxParagraphs, StylesBoldHeadingsAndLists) {
  DocxStyleMap map;
  int32_t def = 0;
  ParseDocxStyles(kStyles, map, def);
  EXPECT_EQ(def, 21);
  EXPECT_EQ(map.count("Strong"), 0u);  // character styles do not count
  EXPECT_EQ(map.at("Heading1").basedOn, "Base");

  // Six paragraphs with one rule each, checked by index below: inherited style, bold switched off,
  // bold switched on, list item aligned right, outline level without a style, and the Title style.
  auto blocks = Parse(Para("<w:pStyle w:val=\"Heading1\"/>", TextRun("", "Chapter")) +
                      Para("", TextRun("<w:b w:val=\"0\"/>", "plain")) + Para("", TextRun("<w:b/>", "bold")) +
                      Para("<w:numPr><w:ilvl w:val=\"0\"/></w:numPr><w:jc w:val=\"right\"/>", TextRun("", "item")) +
                      Para("<w:outlineLvl w:val=\"0\"/>", TextRun("", "Small heading")) +
                      Para("<w:pStyle w:val=\"Title\"/>", TextRun("", "The title")));
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_FLOAT_EQ(blocks[0].size, 24.0f);  // 36 half-points from the base style, above 14 x 1.02
  EXPECT_TRUE(blocks[0].bold);
  EXPECT_FLOAT_EQ(blocks[0].spaceBefore, 12.0f);
  EXPECT_FALSE(blocks[1].bold);  // w:val="0" turns bold off
  EXPECT_FLOAT_EQ(blocks[1].size, 14.0f);
  EXPECT_TRUE(blocks[2].bold);
  EXPECT_EQ(blocks[3].text, L"\u2022 item");
  EXPECT_TRUE(blocks[3].listItem);
  EXPECT_EQ(blocks[3].align, 1);
  // The outline level alone makes this a heading. Its own text would be 14 pixels and not bold, so
  // it is raised to 22 and made bold, while the first block keeps its larger 24.
  EXPECT_FLOAT_EQ(blocks[4].size, 22.0f);
  EXPECT_TRUE(blocks[4].bold);
  EXPECT_FLOAT_EQ(blocks[4].spaceBefore, 12.0f);
  // Title declares only 28 half-points, about 18.7 pixels. The 30 pixels, the centring (2) and the
  // bold come from the reader's treatment of that style, not from the XML.
  EXPECT_FLOAT_EQ(blocks[5].size, 30.0f);
  EXPECT_EQ(blocks[5].align, 2);
  EXPECT_TRUE(blocks[5].bold);
}

TEST(DocxParagraphs, EmptyAndSelfClosingParagraphs) {
  // Four empty paragraphs in a row, in four spellings: two self-closing, one empty pair and one
  // with an empty text element. They collapse into a single 7-pixel gap, so six paragraphs give
  // three blocks.
  auto blocks = Parse(Para("", TextRun("", "one")) + "<w:p/><w:p w:rsidR=\"00A1\"/><w:p></w:p><w:p><w:r><w:t/></w:r></w:p>" +
                          "<w:p w:rsidR=\"1\"><w:r><w:t>two</w:t></w:r></w:p>",
                      nullptr);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].text, L"one");
  EXPECT_FLOAT_EQ(blocks[0].size, 12.0f);  // no styles part: 12-pixel text
  EXPECT_EQ(blocks[1].text, L"");
  EXPECT_FLOAT_EQ(blocks[1].size, 7.0f);
  EXPECT_EQ(blocks[2].text, L"two");  // not swallowed by the self-closing paragraphs
  // A paragraph that is never closed yields no block, not a partial one.
  EXPECT_EQ(Parse("<w:p><w:r><w:t>open", nullptr).size(), 0u);
}

TEST(DocxParagraphs, LongTextIsKeptOnlyAsFarAsTheSketchCanShow) {
  std::string runs, entities, wide, paragraphs;
  // 3000 runs of 1000 characters: no single run is huge, so the bound has to hold for the sum over
  // a paragraph's runs.
  for (int i = 0; i < 3000; ++i) runs += TextRun("", std::string(1000, 'y'));
  for (int i = 0; i < 100000; ++i) entities += "&amp;", wide += "\xE4\xB8\xAD";
  // Each paragraph is exactly at its own bound, so none is cut and only the document's bound can
  // end the list. The check on `many` tells something only while that bound is below 100 full
  // paragraphs.
  for (int i = 0; i < 100; ++i) paragraphs += Para("", TextRun("", std::string(kDocxParagraphTextMax, 'z')));
  // One paragraph of several megabytes, in one element or in many, or in entities, or of
  // three-byte characters (never cut inside one).
  struct {
    std::string runs;
    // The bound counts decoded UTF-8 bytes. An "&amp;" takes five bytes in the source but counts
    // as one, so the full number of ampersands remains; U+4E2D takes three, so a third as many
    // characters remain and the division drops any remainder.
    std::wstring text;
  } cases[] = {
      {TextRun("", std::string(5u << 20, 'x')), std::wstring(kDocxParagraphTextMax, L'x')},
      {runs, std::wstring(kDocxParagraphTextMax, L'y')},
      {TextRun("", entities), std::wstring(kDocxParagraphTextMax, L'&')},
      {TextRun("", wide), std::wstring(kDocxParagraphTextMax / 3, L'\u4E2D')},
  };
  for (const auto& c : cases) {
    // The short second paragraph shows that parsing resumes after the cut one's end tag and that
    // the cut does not use up the whole document's allowance.
    auto blocks = Parse(Para("", c.runs) + Para("", TextRun("", "next")), nullptr);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].text, c.text);
    EXPECT_EQ(blocks[1].text, L"next");
    DocxLayout layout;
    ASSERT_TRUE(LayoutDocxPage(blocks, DocxPage(), 794, 2000, layout));
    ASSERT_EQ(layout.lines.size(), 42u);  // the block's 40 lines, its "…" and the next block
    EXPECT_EQ(layout.lines[40].text, L"\u2026");
    EXPECT_EQ(layout.lines[41].text, L"next");
  }
  // Paragraphs stop once the document's text bound is reached.
  auto many = Parse(paragraphs, nullptr);
  // Reaching the bound ends the list with whole paragraphs; those already kept are not shortened.
  EXPECT_EQ(many.size(), kDocxDocumentTextMax / kDocxParagraphTextMax);
  // A slide paragraph's one long text element is cut to the characters a paragraph keeps.
  SlideModel slide;
  ParseSlideShapes("<p:sld><p:sp><a:p><a:r><a:t>" + std::string(5u << 20, 'w') + "</a:t></a:r></a:p></p:sp></p:sld>", slide);
  ASSERT_EQ(slide.shapes.size(), 1u);
  EXPECT_EQ(slide.shapes[0].paragraphs[0].text, std::wstring(400, L'w'));
}

// Lines end between words, or beside a Chinese character; only a word longer than a line is cut.
TEST(DocxLayout, LinesBreakBetweenWords) {
  // Layout works on blocks alone, so these are filled by hand without a parser; text and size are
  // all that is set.
  std::vector<DocxParagraph> blocks(1);
  blocks[0].size = 12;
  const struct {
    std::wstring text;
    bool words;  // every line is whole words
  } cases[] = {
      {L"Volunteers wanted for the spring cleaning of the riverside park and the old harbour: bring gloves, "
       L"boots and a friend. Volunteers meet at nine at the boathouse beside the bridge.", true},
      {std::wstring(200, L'x'), false},
      {L"中文文档" + std::wstring(80, L'字') + L" Volunteers", true},
  };
  for (const auto& c : cases) {
    blocks[0].text = c.text;
    DocxLayout layout;
    ASSERT_TRUE(LayoutDocxPage(blocks, DocxPage(), 794, 2000, layout));
    ASSERT_GT(layout.lines.size(), 1u);
    // The lines are the text in order, blanks between them dropped; each ends at a blank or beside a
    // Chinese character, unless a word longer than the line had to be cut.
    size_t at = 0;
    // `at` walks through the source text. A mismatch would put every later comparison out of step,
    // which is why the checks that move it are assertions that end the test.
    for (const DocxLine& line : layout.lines) {
      while (at < c.text.size() && c.text[at] == L' ') ++at;
      ASSERT_FALSE(line.text.empty());
      ASSERT_EQ(c.text.compare(at, line.text.size(), line.text), 0) << line.text;
      at += line.text.size();
      // The character before `at` exists because the line was just found not to be empty. Values
      // from 0x2E80 up are taken as Chinese, on either side of the break.
      bool between = at == c.text.size() || c.text[at] == L' ' || c.text[at] >= 0x2E80 || c.text[at - 1] >= 0x2E80;
      // An equality, so it works both ways: the 200-letter word must be cut inside at each line
      // but its last, and the other texts must never be.
      EXPECT_EQ(between, c.words || at == c.text.size()) << line.text;
    }
    // Nothing was lost at the end either; the 2000-pixel height leaves room for the whole text.
    EXPECT_EQ(at, c.text.size());
  }
}

TEST(DocxLayout, ScaleMarginsAndCutText) {
  std::vector<DocxParagraph> blocks(1);
  blocks[0].text = std::wstring(3000, L'x');
  blocks[0].size = 12;
  DocxPage a4;
  DocxLayout layout;
  ASSERT_TRUE(LayoutDocxPage(blocks, a4, 794, 400, layout));
  // A4 is 11906 twentieths of a point wide. At 15 to a pixel that is 793.7 pixels, so a 794-pixel
  // sketch has a scale of 1.0003.
  EXPECT_NEAR(layout.scale, 1.0, 1e-3);
  EXPECT_NEAR(layout.margin, 96, 0.1);
  ASSERT_GT(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines.back().text.back(), L'\u2026');  // the paragraph goes on below the page
  EXPECT_LE(layout.height, 400);
  DocxPage wide;
  // Twice the A4 width, 1587.5 pixels, drawn in the same 794, which halves the scale.
  wide.width = 2 * 11906 / 15.0f;
  ASSERT_TRUE(LayoutDocxPage(blocks, wide, 794, 400, layout));
  EXPECT_NEAR(layout.scale, 0.5, 1e-3);
  // 190 / 793.7 is 0.24, just below the limit of 0.25, so the layout is refused.
  EXPECT_FALSE(LayoutDocxPage(blocks, a4, 190, 400, layout));  // under a quarter of the page
  // The same units as above: 23812 / 15 = 1587.47 and 720 / 15 = 48. The left margin is the only
  // one given.
  std::string doc = "<w:body><w:sectPr><w:pgSz w:w=\"23812\" w:h=\"16838\"/><w:pgMar w:left=\"720\"/></w:sectPr></w:body>";
  DocxPage read = ReadDocxPageGeometry(doc);
  EXPECT_NEAR(read.width, 1587.47, 0.01);
  EXPECT_NEAR(read.margin, 48, 0.01);
  blocks[0].text = std::wstring(200, L'\u4E2D');  // wide characters count 1.0
  ASSERT_TRUE(LayoutDocxPage(blocks, a4, 794, 2000, layout));
  // 602 is the width between the margins, 794 - 2 x 96, and 47.6 is rounded down because a 48th
  // character would not fit.
  EXPECT_EQ(layout.lines[0].text.size(), 47u);  // (602 / 12) x 0.95 = 47.6
}

TEST(DocxReader, ReadsTheLibreOfficeDocument) {
  std::string bytes = previewtest::Fixture("page.docx");
  std::vector<DocxParagraph> blocks;
  DocxPage page;
  ASSERT_TRUE(ReadDocxModel(*OpenedZip(bytes), blocks, page));
  ASSERT_GE(blocks.size(), 5u);
  EXPECT_EQ(blocks[0].text, L"Harbour report");
  EXPECT_TRUE(blocks[0].bold);
  EXPECT_GT(blocks[0].size, blocks[1].size);
  bool list = false;
  // Searched for by its text, so the check does not depend on where the item stands in the
  // fixture.
  for (const auto& b : blocks) list = list || (b.listItem && b.text == L"\u2022 New mooring ropes");
  EXPECT_TRUE(list);
  EXPECT_GT(page.width, 700);
}

TEST(SlideSketch, SizesAndBoxes) {
  SlideModel model;
  ParseSlideShapes(
      "<p:sld><p:sp><p:nvSpPr><p:ph type=\"title\"/></p:nvSpPr><a:off x=\"914400\" y=\"685800\"/><a:ext cx=\"10363200\" "
      "cy=\"1371600\"/><a:p><a:pPr algn=\"ctr\"/><a:r><a:t>Title</a:t></a:r></a:p></p:sp>"
      "<p:sp><a:p><a:r><a:rPr lang=\"en\" b=\"1\"/><a:t>Body</a:t></a:r></a:p><a:p></a:p><a:p><a:r><a:rPr sz=\"10000\"/>"
      "<a:t>Big</a:t></a:r></a:p></p:sp>"
      "<p:sp><a:p><a:r><a:rPr sz=\"10000\"/><a:t>Big</a:t></a:r></a:p></p:sp>"
      "<p:sp><a:p><a:r><a:rPr sz=\"400\"/><a:t>tiny</a:t></a:r></a:p></p:sp>"
      "<p:sp><a:off x=\"0\" y=\"0\"/><a:ext cx=\"100000\" cy=\"100000\"/><a:p><a:r><a:t>narrow</a:t></a:r></a:p></p:sp>"
      "<p:sp/><p:sp><p:spPr/></p:sp></p:sld>",
      model);
  // Seven shapes are in the XML; the self-closing one and the one without text are left out.
  ASSERT_EQ(model.shapes.size(), 5u);
  EXPECT_EQ(model.shapes[1].paragraphs.size(), 2u);  // the empty paragraph is dropped
  int32_t H = 0;
  std::vector<SlideTextLine> lines;
  // The last shape is 100000 units wide, which is 100000 x 1040 / 12192000 = 8.5 pixels, too
  // little for text once it is inset.
  ASSERT_TRUE(LayoutSlideSketch(model, 1040, 2000, H, lines));
  EXPECT_EQ(H, 585);  // 16:9 without a slide size
  // The second paragraph of shape 2 passes the bottom of its box; the narrow box draws nothing.
  ASSERT_EQ(lines.size(), 4u);
  // Pixels per point: the slide is 12192000 / 914400 = 13.333 inches wide, so 1040 pixels give 78
  // to the inch and 1.083 to the point. A 40-point title is then 43.3 pixels.
  const double p = 1040 / (12192000 / 914400.0) / 72;
  EXPECT_NEAR(lines[0].size, p * 40, 1e-3);  // a title without sz
  EXPECT_TRUE(lines[0].bold);
  EXPECT_EQ(lines[0].align, 2);
  EXPECT_NEAR(lines[0].left, 914400 * 1040.0 / 12192000 + 6, 1e-3);
  EXPECT_NEAR(lines[1].size, 19.5, 1e-3);  // 18 points on a 13.333-inch slide
  // A line is 1.4 times its text size: 19.5 x 1.4 = 27.3.
  EXPECT_NEAR(lines[1].height, 27.3, 1e-3);
  EXPECT_TRUE(lines[1].bold);
  EXPECT_NEAR(lines[1].left, 0.08 * 1040 + 6, 1e-3);  // no a:ext: 84 % of the width from 8 %
  EXPECT_NEAR(lines[1].top, 4, 1e-3);
  // sz counts hundredths of a point: 10000 is 100 points, or 108 pixels, and is held to 64.
  EXPECT_FLOAT_EQ(lines[2].size, 64);
  // 4 points would be 4.3 pixels, so the size is raised to the minimum of 9.
  EXPECT_FLOAT_EQ(lines[3].size, 9);
  EXPECT_NEAR(lines[3].height, 12.6, 1e-4);
  ASSERT_TRUE(LayoutSlideSketch(model, 1040, 300, H, lines));
  // The height given is an upper limit: the slide's own 585 is cut to 300.
  EXPECT_EQ(H, 300);
}

TEST(SlideSketch, FollowsTheFirstSlideRelationship) {
  // slide1.xml is a decoy: a reader that went by the usual part name would return "wrong". The
  // right path leads from the slide list's rId7 through the relationships to other.xml, its target
  // taken relative to ppt/.
  std::vector<ZipMember> package = {
      {"ppt/presentation.xml", "<p:presentation><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId7\"/></p:sldIdLst>"
                               "<p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>"},
      {"ppt/_rels/presentation.xml.rels", "<Relationships><Relationship Id=\"rId7\" Target=\"slides/other.xml\"/>"
                                          "</Relationships>"},
      {"ppt/slides/slide1.xml", "<p:sp><a:p><a:r><a:t>wrong</a:t></a:r></a:p></p:sp>"},
      {"ppt/slides/other.xml", "<p:sp><a:p><a:r><a:t>A &amp; B</a:t></a:r></a:p></p:sp>"}};
  std::string bytes = BuildZip(package);
  SlideModel model;
  ASSERT_TRUE(ReadPptxModel(*OpenedZip(bytes), model));
  // Taken from the presentation part, not the 12192000 used when no slide size is given.
  EXPECT_DOUBLE_EQ(model.width, 9144000);
  ASSERT_EQ(model.shapes.size(), 1u);
  EXPECT_EQ(model.shapes[0].paragraphs[0].text, L"A & B");
}

TEST(SlideSketch, ReadsTheLibreOfficePresentation) {
  std::string bytes = previewtest::Fixture("slide.pptx");
  SlideModel model;
  ASSERT_TRUE(ReadPptxModel(*OpenedZip(bytes), model));
  ASSERT_EQ(model.shapes.size(), 2u);
  EXPECT_TRUE(model.shapes[0].paragraphs[0].bold);
  EXPECT_EQ(model.shapes[0].paragraphs[0].text, L"Harbour Lights");
  EXPECT_EQ(model.shapes[0].paragraphs[0].align, 2);
  EXPECT_EQ(model.shapes[1].paragraphs.size(), 2u);
  // The model keeps sz as written, here 24 points; the conversion to pixels belongs to the layout.
  EXPECT_EQ(model.shapes[1].paragraphs[0].size, 2400);
}

TEST(OfficeReaders, StopOnceTheirGenerationMovesOn) {
  std::string body = Para("", TextRun("", "One")) + Para("", TextRun("", "Two"));
  std::string slide = "<p:sld><p:sp><a:p><a:r><a:t>Shape</a:t></a:r></a:p></p:sp></p:sld>";
  std::atomic<uint64_t> current{3};
  // Generation 3 matches `current` and 4 does not, so the second pass stands for work that has
  // been superseded.
  for (uint64_t watched : {3u, 4u}) {
    // The parsers are not passed the watch; they notice it while it exists, so it must be built
    // before they run and is renewed for each pass.
    WorkGenerationWatch watch(&current, watched);
    const bool live = watched == 3;
    // Stale work gives nothing at all, so the generation is checked before even the first
    // paragraph or shape is kept.
    EXPECT_EQ(Parse(body).size(), live ? 2u : 0u);
    SlideModel model;
    ParseSlideShapes(slide, model);
    EXPECT_EQ(model.shapes.size(), live ? 1u : 0u);
  }
}
