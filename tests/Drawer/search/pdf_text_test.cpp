// The PDF scanner on small hand-made files: streams, object streams, character maps and faults.
#include <gtest/gtest.h>

#include <zlib.h>

#include "Drawer/search/pdf_text.h"
#include "common/work_count.h"

namespace {

std::string Flate(const std::string& data) {
  uLongf n = compressBound(data.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(n);
  return out;
}

std::string Obj(int n, const std::string& dict, const std::string* stream = nullptr) {
  std::string s = std::to_string(n) + " 0 obj\n" + dict;
  if (stream) s += "\nstream\r\n" + *stream + "\nendstream";
  return s + "\nendobj\n";
}

std::string FlateObj(int n, const std::string& dict, const std::string& data) {
  std::string packed = Flate(data);
  return Obj(n, "<</Filter/FlateDecode/Length " + std::to_string(packed.size()) + dict + ">>", &packed);
}

std::string Pdf(const std::string& objects) { return "%PDF-1.5\n" + objects + "trailer\n<<>>\n%%EOF\n"; }

bool Extract(const std::string& pdf, std::string& out) {
  return ExtractPdfText(reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size(), out);
}

std::string Text(const std::string& pdf) {
  std::string out;
  Extract(pdf, out);
  return out;
}

const char kOneByteMap[] = "begincmap 1 beginbfchar <01> <0048> <02> <0069> endbfchar endcmap";
const char kTwoByteMap[] =
    "beginbfrange <0003> <0005> <0041> endbfrange beginbfchar <0001> <D83DDE00> <0002> <00660069> <0006> <00660066006C> endbfchar";

TEST(PdfText, ReadsContentThroughFontsAndMaps) {
  std::string pdf = Pdf(FlateObj(5, "", kOneByteMap) + FlateObj(6, "", kTwoByteMap) +
                        Obj(3, "<</Type/Font/Subtype/TrueType/ToUnicode 5 0 R>>") +
                        Obj(4, "<</Type/Font/Subtype/Type0/ToUnicode 6 0 R>>") +
                        Obj(7, "<</Type/Font/Subtype/Type0/ToUnicode 9 0 R>>") +  // no such map
                        Obj(8, "<</Type/Font/Subtype/Type1/ToUnicode 9 0 R>>") +
                        Obj(2, "<</Font<</F1 3 0 R/F2 4 0 R/F3 7 0 R/F4 8 0 R>>>>") +
                        FlateObj(10, "",
                                 "BT /F1 12 Tf <0102> Tj 0 -20 Td [<01> 5 <02>] TJ /F2 9.5 Tf 0 -20 Td "
                                 "<0003000400050001> Tj 0 -20 Td <0002> Tj <0006> Tj /F3 10 Tf (hidden) Tj <41424344> Tj "
                                 "/F4 10 Tf 0 -20 Td (caf\xE9) Tj 0 -20 Td [(Wor) -20 (ld) -300.5 (again)] TJ "
                                 "/Span <</ActualText (loose)>> BDC 0 -20 Td (oct\\101al\\(x\\)) Tj EMC ET"));
  EXPECT_EQ(Text(pdf), "Hi\nHi\nABC\xF0\x9F\x98\x80\nfiffl\ncaf\xC3\xA9\nWorld again loose\noctAal(x)\n");
}

TEST(PdfText, FindsFontsAndNamesInsideObjectStreams) {
  std::string font = "<</Type/Font/Subtype/Type0/ToUnicode 6 0 R>>", resources = "<</Font<</R7 4 0 R>>>>";
  std::string pairs = "4 0 2 " + std::to_string(font.size() + 1) + " ";
  std::string objStm = pairs + font + " " + resources;
  std::string first = std::to_string(pairs.size());
  std::string pdf = Pdf(FlateObj(6, "", kTwoByteMap) +
                        FlateObj(20, "/Type/ObjStm/N 2/First " + first, objStm) +
                        FlateObj(10, "", "BT /R7 1 Tf <0003000400050003> Tj ET"));
  EXPECT_EQ(Text(pdf), "ABCA\n");
}

TEST(PdfText, DamagedObjectStreamsAreSkipped) {
  // Offsets that decrease or pass the stream's end give no member, and nothing is read out of bounds.
  for (const char* pairs : {"4 30 5 10 ", "4 0 5 999999 ", "4 99999999999999999999 5 0 "}) {
    std::string objStm = std::string(pairs) + "<</Type/Font/ToUnicode 6 0 R>> xx";
    std::string pdf = Pdf(FlateObj(6, "", kTwoByteMap) +
                          FlateObj(20, "/Type/ObjStm/N 2/First " + std::to_string(std::string(pairs).size()), objStm) +
                          FlateObj(10, "", "BT (plain text) Tj ET"));
    EXPECT_EQ(Text(pdf), "plain text\n") << pairs;
  }
}

// The steps the reader counts for one document.
uint64_t StepsFor(const std::string& pdf) {
  std::string out;
  const uint64_t before = WorkSteps;
  Extract(pdf, out);
  return WorkSteps - before;
}

TEST(PdfText, ObjectStreamCountsTheirBodiesCannotHoldCostNothing) {
  // Streams that claim 100,000 members in a body of "5 0 x", stored and deflated: the table ends at
  // the first pair that is not digits, and a count is held to the pairs the stream can hold.
  const std::string body = "5 0 x";
  for (bool flate : {false, true}) {
    std::string objects;
    for (int i = 0; i < 300; ++i) {
      std::string dict = "/Type/ObjStm/N 100000/First 2";
      objects += flate ? FlateObj(100 + i, dict, body) : Obj(100 + i, "<<" + dict + "/Length 5>>", &body);
    }
    std::string pdf = Pdf(objects + FlateObj(10, "", "BT (plain text) Tj ET"));
    EXPECT_LE(StepsFor(pdf), pdf.size()) << flate;
    EXPECT_EQ(Text(pdf), "plain text\n") << flate;
  }
  // A true table under an inflated count still gives its members.
  std::string font = "<</Type/Font/Subtype/Type0/ToUnicode 6 0 R>>", resources = "<</Font<</R7 4 0 R>>>>";
  std::string pairs = "4 0 2 " + std::to_string(font.size() + 1) + " ";
  std::string pdf = Pdf(FlateObj(6, "", kTwoByteMap) +
                        FlateObj(20, "/Type/ObjStm/N 100000/First " + std::to_string(pairs.size()),
                                 pairs + font + " " + resources) +
                        FlateObj(10, "", "BT /R7 1 Tf <0003000400050003> Tj ET"));
  EXPECT_EQ(Text(pdf), "ABCA\n");
}

TEST(PdfText, FontsSharingALargeBodyReadItWithinAFixedBound) {
  // Three thousand fonts whose encoding is one 200 KB dictionary without differences: each would
  // search all of it.
  std::string objects = Obj(5, "<<" + std::string(200000, ' ') + ">>");
  for (int i = 0; i < 3000; ++i) objects += Obj(100 + i, "<</Type/Font/Subtype/Type1/Encoding 5 0 R>>");
  std::string pdf = Pdf(objects + FlateObj(10, "", "BT (plain text) Tj ET"));
  EXPECT_LE(StepsFor(pdf), 4 * pdf.size() + (1u << 22));
  EXPECT_EQ(Text(pdf), "plain text\n");
}

TEST(PdfText, ObjectStreamMembersAreBoundedPerDocument) {
  // Forty streams of 5,000 true members each: the document takes 100,000 of them in all.
  std::string table, bodies;
  for (int k = 0; k < 5000; ++k) {
    table += std::to_string(k + 1) + " " + std::to_string(k) + " ";
    bodies += "x";
  }
  std::string objects;
  for (int i = 0; i < 40; ++i) {
    objects += FlateObj(100000 + i, "/Type/ObjStm/N 5000/First " + std::to_string(table.size()), table + bodies);
  }
  std::string pdf = Pdf(objects + FlateObj(10, "", "BT (plain text) Tj ET"));
  uint64_t steps = StepsFor(pdf);
  EXPECT_GE(steps, 100000u);
  EXPECT_LE(steps, 100000u + 40);
  EXPECT_EQ(Text(pdf), "plain text\n");
}

TEST(PdfText, RefusesWhatHoldsNoText) {
  struct {
    const char* what;
    std::string pdf;
  } cases[] = {
      {"encrypted", Pdf(Obj(1, "<</Length 20>>") + FlateObj(2, "", "BT (secret text) Tj ET") + "/Encrypt 5 0 R")},
      {"three characters", Pdf(FlateObj(2, "", "BT (abc) Tj ET"))},
      {"three characters and blanks", Pdf(FlateObj(2, "", "BT (a) Tj (b) Tj (c) Tj ET"))},
      {"no text operators", Pdf(FlateObj(2, "", "q 1 0 0 1 0 0 cm (not text) Q"))},
  };
  for (const auto& c : cases) {
    std::string out = "kept";
    EXPECT_FALSE(Extract(c.pdf, out)) << c.what;
    EXPECT_EQ(out, "kept") << c.what;
  }
  std::string out;
  EXPECT_TRUE(Extract(Pdf(FlateObj(2, "", "BT (abcd) Tj ET")), out));
}

TEST(PdfText, WideRangesAreIgnored) {
  std::string map = "beginbfrange <0000> <2000> <0041> endbfrange beginbfchar <0001> <0042> endbfchar";
  std::string pdf = Pdf(FlateObj(5, "", map) + Obj(3, "<</ToUnicode 5 0 R>>") + Obj(2, "<</F1 3 0 R>>") +
                        FlateObj(10, "", "BT /F1 1 Tf <00010002000100010001> Tj ET"));
  EXPECT_EQ(Text(pdf), "BBBB\n");
}

// Every glyph of F1 is half an em wide: at 10 points a four-letter piece ends 20 units on.
const char kWideFont[] = "<</Type/Font/Subtype/Type1/FirstChar 32/Widths [500 500 500 500 500 500 500 500 500 500 500 "
                         "500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 "
                         "500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 "
                         "500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 500 "
                         "500 500 500 500 500 500 500 500 500]>>";

TEST(PdfText, BlanksFollowTheGapsBetweenPieces) {
  struct {
    const char* content;
    const char* text;
  } cases[] = {
      {"(crea) Tj 20 0 Td (tes) Tj", "creates"},          // placed where the last piece ended
      {"(crea) Tj 23 0 Td (tes) Tj", "crea tes"},         // three tenths of an em further
      {"1 0 0 1 50 700 Tm (appr) Tj 1 0 0 1 70 700 Tm (oved) Tj", "approved"},
      {"[(appro) -30 (ved) -300 (gap)] TJ", "approved gap"},
      {"3 Tc (wt) Tj 0 Tc 13 0 Td (he) Tj", "w the"},     // character spacing as wide as a word gap
      {"(Ev) Tj -0.25 Tc -4 Tw 10 0 Td (er y) Tj", "Every"},  // a space closed up is none
      {"(one of-) Tj 0 -12 Td (fice two-) Tj 0 -12 Td (Three) Tj", "one office two-\nThree"},
      {"(one) Tj 0 -12 Td (two) Tj", "one\ntwo"},
      {"2 0 0 2 0 0 cm (crea) Tj 20 0 Td (tes) Tj", "creates"},
      {"(back) Tj -30 0 Td (over) Tj", "back over"},
  };
  for (const auto& c : cases) {
    std::string pdf = Pdf(Obj(3, kWideFont) + Obj(2, "<</Font<</F1 3 0 R>>>>") +
                          FlateObj(10, "", std::string("BT /F1 10 Tf ") + c.content + " ET"));
    EXPECT_EQ(Text(pdf), std::string(c.text) + "\n") << c.content;
  }
}

TEST(PdfText, CompositeFontWidthsAndSimpleFontEncodings) {
  // Type0 widths from the descendant's W array; a simple font's codes outside its map use the
  // encoding, with Differences naming ligatures.
  std::string pdf =
      Pdf(FlateObj(6, "", kTwoByteMap) + Obj(4, "<</Type/Font/Subtype/Type0/ToUnicode 6 0 R/DescendantFonts [11 0 R]>>") +
          Obj(11, "<</Type/Font/Subtype/CIDFontType2/DW 1000/W [3 [600 600] 5 5 400]>>") +
          FlateObj(7, "", "beginbfchar <8c> <00660069> endbfchar") +
          Obj(8, "<</Type/Font/Subtype/Type1/ToUnicode 7 0 R>>") +
          Obj(9, "<</Type/Font/Subtype/Type1/Encoding 12 0 R>>") + Obj(12, "<</Differences [140 /fl]>>") +
          Obj(2, "<</Font<</F2 4 0 R/F4 8 0 R/F5 9 0 R>>>>") +
          FlateObj(10, "",
                   "BT /F2 10 Tf <00030004> Tj 12 0 Td <0005> Tj 4 0 Td <0003> Tj 9 0 Td <0004> Tj "
                   "/F4 10 Tf 0 -20 Td (of\\214ce) Tj /F5 10 Tf 0 -20 Td (\\214oat) Tj ET"));
  EXPECT_EQ(Text(pdf), "ABCA B\noffice\nfloat\n");
}

TEST(PdfText, SkippedStreamsAddNothing) {
  // A font program, an image, a stream with another filter, an attached file, a damaged Flate
  // stream and one without its end hold text operators in their raw bytes: none of them is content.
  std::string junk = "BT (junk words) Tj ET";
  std::string pdf = Pdf(Obj(3, "<</Length1 400/Length 21>>", &junk) + Obj(4, "<</Subtype/Image/Length 21>>", &junk) +
                        Obj(5, "<</Filter/LZWDecode/Length 21>>", &junk) +
                        Obj(6, "<</Filter/FlateDecode/Length 21>>", &junk) + Obj(7, "<</Type/EmbeddedFile>>", &junk) +
                        Obj(8, "<</Length 200>>\nstream\n" + junk) +
                        FlateObj(10, "", "BT (page text) Tj ET"));
  EXPECT_EQ(Text(pdf), "page text\n");
}

TEST(PdfText, InflatingStopsAtTheDocumentsBudget) {
  // Streams of 32 MiB of zeros, each at the per-stream cap: eight of them spend what a document may
  // inflate, so a Flate content stream after them is not read, while one before them and a raw one
  // after them are.
  const std::string zeros = Flate(std::string(32u << 20, '\0'));
  const std::string bomb = Obj(20, "<</Filter/FlateDecode>>", &zeros);
  std::string bombs7, bombs8;
  for (int i = 0; i < 7; ++i) bombs7 += bomb;
  bombs8 = bombs7 + bomb;
  const std::string raw = "BT (raw after) Tj ET";
  struct {
    std::string pdf;
    const char* text;
  } cases[] = {
      {Pdf(FlateObj(10, "", "BT (before) Tj ET") + bombs8 + FlateObj(11, "", "BT (after) Tj ET") + Obj(12, "", &raw)),
       "before\nraw after\n"},
      {Pdf(bombs7 + FlateObj(11, "", "BT (after) Tj ET")), "after\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.pdf), c.text);
}

TEST(PdfText, HexStringsAndNumbers) {
  const unsigned char hex[] = "<48 65 6c6C6f7>rest";
  size_t after = 0;
  EXPECT_EQ(DecodePdfHexString(hex, sizeof hex - 1, 0, after), std::string("Hello\x70", 6));
  EXPECT_EQ(after, 15u);
  const unsigned char num[] = " \t\r\n123x 99999999999999999999999";
  size_t p = 0;
  EXPECT_EQ(ParseDecimal(num, sizeof num - 1, p), 123u);
  EXPECT_EQ(p, 7u);
  p = 8;
  EXPECT_GT(ParseDecimal(num, sizeof num - 1, p), 1000000000000ull);  // saturates, never wraps to small
}

}  // namespace
