// The dispatcher and the extractors of text files, HTML, RTF, Office Open XML, ZIP and tar members.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "Drawer/search/document_text.h"
#include "common/utf.h"
#include "tests/Drawer/search/tar_builder.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {


// The length comes from raw.size(), not from a terminator, so cases can hold zero bytes. The
// UTF-16 rows depend on this and build their strings with an explicit length for the same reason.
std::string Decode(const std::string& raw) {
  return DecodeTextFile(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

bool FromBytes(const std::string& raw, const wchar_t* ext, std::string& out) {
  return ExtractTextFromBytes(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), ext, out);
}

// The return value of FromBytes is dropped, so a comparison made through this helper shows only
// the text and not whether the input was accepted. Tests about refusal call FromBytes directly.
std::string Text(const std::string& raw, const wchar_t* ext) {
  std::string out;
  FromBytes(raw, ext, out);
  return out;
}

// After the little-endian mark, AC 20 is the unit 0x20AC, the euro sign, which UTF-8 writes as E2
// 82 AC. The row E2 82 lacks its third byte, so each byte is read alone in the ANSI code page,
// giving U+00E2 and U+201A. The three-byte big-endian row has only half a unit after its mark and
// yields nothing.
TEST(DocumentText, DecodesTextFilesInTheirEncodings) {
  struct {
    std::string raw, text;
  } cases[] = {
      {"caf\xE9", "caf\xC3\xA9"},                              // ANSI code page
      {"caf\xC3\xA9", "caf\xC3\xA9"},                          // UTF-8 unchanged
      {"\xEF\xBB\xBF" "abc", "abc"},                           // UTF-8 mark
      {std::string("\xFF\xFE" "a\0\xAC\x20", 6), "a\xE2\x82\xAC"},  // UTF-16LE
      {std::string("\xFE\xFF\0a\x20\xAC", 6), "a\xE2\x82\xAC"},    // UTF-16BE
      {std::string("a\0b\0", 4), ""},                          // UTF-16 without a mark: binary
      {std::string("\xFE\xFF\0", 3), ""},
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},                    // a cut sequence is not UTF-8
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.raw), c.text) << c.raw;
}

// A reference that cannot be resolved by name stays as written, ampersand included. A numeric one
// that is no valid character becomes U+FFFD instead: 0x110000 is one past the last code point and
// 0xD800 is a surrogate.
TEST(DocumentText, DecodesCharacterReferences) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"&#x41;&#65;&amp;&lt;&gt;&quot;&apos;", "AA&<>\"'"},
      {"&copy; stays", "&copy; stays"},
      {"&abcdefghij; too long", "&abcdefghij; too long"},
      {"&#x20AC;", "\xE2\x82\xAC"},
      {"&#x110000; &#xD800; &#99999999;", "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD"},
      {"a & b", "a & b"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
}

// The tag inside the script's string must not start a line, and the ends of paragraphs, breaks and
// skipped elements must still separate words, or "Four" and "Five" would run together.
TEST(DocumentText, HtmlKeepsVisibleText) {
  std::string out;
  HtmlToText("<HTML><SCRIPT>var x = '<p>';</SCRIPT><p>One&amp;Two</p>Three<br>Four<STYLE>p{}</STYLE>Five", out);
  EXPECT_EQ(out, "\nOne&Two\nThree\nFour\nFive");
  out.clear();
  HtmlToText("Before<script>never closed <p>after", out);
  // An unclosed script swallows the rest of the input, so the later paragraph tag does not bring
  // text back.
  EXPECT_EQ(out, "Before");
  EXPECT_EQ(Text("<b>caf\xE9</b>", L".HTM"), "caf\xC3\xA9");
  // The explicit length 8 keeps the zero byte between the tags. It marks the bytes as binary, and
  // the call has to report failure instead of succeeding with empty text.
  EXPECT_FALSE(FromBytes(std::string("<p>\0</p>", 8), L".html", out));
}

TEST(DocumentText, RtfEscapes) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Price \\u8364? \\'e9t\\'e9\\par}", "Price \xE2\x82\xAC \xC3\xA9t\xC3\xA9\n"},
      {"\\u-10179?\\u-8704?", "\xF0\x9F\x98\x80"},              // a surrogate pair is one character
      {"\\u55357?x", "\xEF\xBF\xBDx"},                           // a lone high half
      {"\\u99999999999999999999?z", "\xEF\xBF\xBDz"},            // a long run does not wrap
      {"a\\{b\\}c\\\\d", "a{b}c\\d"},
      {"\\'zz!", "!"},
      {"caf\\u233\\'e9 \\uc2\\u8364\\'80\\'80!\\uc0\\u233x", "caf\xC3\xA9 \xE2\x82\xAC!\xC3\xA9x"},  // \uc stand-ins
      // Paragraphs, lines and rows end lines; cells and tabs are blanks; other words add nothing.
      {"{\\rtf1 Br\\b\\'fccken\\b0 bericht\\par Die\\par\\trowd\\cellx100 anchors\\cell 12\\cell\\row "
       "Hamburg\\tab Star\\line end\\par}",
       "Br\xC3\xBC" "ckenbericht\nDie\nanchors 12\nHamburg Star\nend\n"},
      {"light\\-house\\~keeper\\_in\\-law", "lighthouse keeper-inlaw"},
  };
  // In the last row \- vanishes, \~ becomes a blank and \_ a plain hyphen, so a search finds
  // "lighthouse" whole.
  for (const auto& c : cases) EXPECT_EQ(Text(c.in, L".rtf"), c.out) << c.in;
}

// The tables, the properties, pictures and optional destinations hold no document text; escaped
// braces and raw \bin bytes inside them do not end them.
TEST(DocumentText, RtfSkipsGroupsThatAreNotText) {
  // In the picture row, the blank after \bin4 ends the control word and the next four bytes, }{}{,
  // are raw data. Counting them as braces would end the group early and let the hex digits into
  // the text. The brace that closes the picture is the one before y.
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset134 SimSun;}}"
       "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0 heading 1;}{\\*\\cs10 Default;}}"
       "{\\*\\generator Writer 7;}{\\info{\\title Quarterly}{\\author Ann Lee}{\\*\\company Acme}}"
       "\\pard\\plain Harbour report\\par}",
       "Harbour report\n"},
      {"{\\rtf1 Before {\\*\\bkmkstart a}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} after}", "Before link after"},
      {"{\\rtf1 a{\\*\\x b\\}c{d}e}f}", "af"},                   // escaped and nested braces stay inside
      {"{\\rtf1 x{\\pict\\pngblip\\bin4 }{}{ 89504e47}y}", "xy"},  // raw bytes of a picture
      {"{\\rtf1 one{\\info{\\author Ann}}two}", "onetwo"},
      {"\\*stray{\\fonttbl x", "stray"},                           // outside any group, then cut short
      {"{\\rtf1 {\\b bold {\\i fonttbl}} end}", "bold fonttbl end"},  // only a group's first word names it
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.in, L".rtf"), c.out) << c.in;
}

// Escaped bytes are read in the code page the document names.
TEST(DocumentText, RtfCodePageOfTheDocument) {
  // Code page 65001 is UTF-8, where one character can span several escapes. Adjacent escaped bytes
  // have to be gathered before decoding; taken singly, E2, 82 and AC would not form the euro sign.
  EXPECT_EQ(Text("{\\rtf1\\ansi\\ansicpg65001 \\'e2\\'82\\'ac 5}", L".rtf"), "\xE2\x82\xAC 5");
  EXPECT_EQ(Text("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", L".rtf"), "caf\xC3\xA9");
#ifdef _WIN32
  // "目录" in code page 936, whatever the system's code page is.
  EXPECT_EQ(Text("{\\rtf1\\ansi\\ansicpg936\\deff0 \\'c4\\'bf\\'c2\\'bc\\par}", L".rtf"), "\xE7\x9B\xAE\xE5\xBD\x95\n");
#endif
}

TEST(DocumentText, OfficeOpenXmlRunsAndLines) {
  // The self-closing w:p must add no empty line, and the self-closing w:t must not open a text run
  // that takes in the markup after it.
  std::string doc =
      "<w:document><w:body><w:p><w:pPr><w:jc/></w:pPr><w:r><w:t xml:space=\"preserve\">Hello</w:t><w:tab/>"
      "<w:t>world &amp; co</w:t></w:r></w:p><w:p/><w:p><w:r><w:t/><w:rPr><w:b/></w:rPr><w:t>Next</w:t></w:r>"
      "</w:p><w:p><w:r><w:t>light</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>house</w:t></w:r><w:r><w:br/>"
      "<w:t>\xC3\x9C" "ber</w:t></w:r><w:r><w:t>schwemmung</w:t></w:r></w:p></w:body></w:document>";
  std::string docx = BuildZip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", doc}});
  // Runs join (a formatting change may fall inside a word); tabs and breaks separate.
  EXPECT_EQ(Text(docx, L".docx"), "Hello world & co\nNext\nlighthouse\n\xC3\x9C" "berschwemmung");

  // Cell values are left out: 0 is an index into the shared strings and 42 a number. The strings
  // come first, parted by blanks, then the inline text on a line of its own. The blank that ends
  // "rich " does not survive before the line feed, and the .rels member is not read although it
  // holds a t element.
  std::string sheet = "<worksheet><sheetData><row r=\"1\"><c t=\"s\"><v>0</v></c><c><v>42</v></c>"
                      "<c t=\"inlineStr\"><is><t>inline</t></is></c></row></sheetData></worksheet>";
  std::string strings = "<sst><si><t>shared</t></si><si><r><t xml:space=\"preserve\">rich </t></r></si></sst>";
  std::string xlsx = BuildZip({{"xl/sharedStrings.xml", strings}, {"xl/worksheets/sheet1.xml", sheet},
                               {"xl/worksheets/_rels/sheet1.xml.rels", "<t>not read</t>"}});
  EXPECT_EQ(Text(xlsx, L".xlsx"), "shared rich\ninline");

  std::string slide = "<p:sld><a:p><a:r><a:t>Slide title</a:t></a:r></a:p></p:sld>";
  // Part names are matched with their case, so SLIDE2.XML contributes nothing.
  std::string pptx = BuildZip({{"ppt/slides/slide1.xml", slide}, {"ppt/slides/SLIDE2.XML", "<a:t>no</a:t>"}});
  EXPECT_EQ(Text(pptx, L".pptx"), "Slide title");

  std::string out;
  // A readable package without the main document part is refused, just like bytes that are no
  // package.
  EXPECT_FALSE(FromBytes(BuildZip({{"word/other.xml", "<w:t>x</w:t>"}}), L".docx", out));
  EXPECT_FALSE(FromBytes("PK not a package", L".docx", out));
}

// Folders are left out, while other members give at least their name, as photo.jpg does. The
// extension is sought after the last slash: the dot in dot.dir must not hide that Makefile has
// none, and such members are read as text.
TEST(DocumentText, ZipMembers) {
  std::string zip = BuildZip({{"docs/", "", false},
                              {"README", "read me"},
                              {"docs/notes.TXT", "caf\xE9"},
                              {"photo.jpg", "\xFF\xD8 binary"},
                              {"dot.dir/Makefile", "all:"}});
  EXPECT_EQ(Text(zip, L".zip"), "README\nread me\ndocs/notes.TXT\ncaf\xC3\xA9\nphoto.jpg\ndot.dir/Makefile\nall:\n");
}

// The first member takes 6 bytes for its name line, the cap less 40 for its text and one line
// feed, which leaves 33 bytes. The second name has 104, so the output passes the cap before that
// member's text is due, and an unsigned "cap minus size" would wrap there. Neither name contains a
// b, so finding none proves that no text was added.
TEST(DocumentText, ZipMemberNamesPastTheCapTakeNoMoreText) {
  std::string first(ExtractedTextCap - 40, 'a');
  std::string longName = std::string(100, 'n') + ".txt";
  std::string zip = BuildZip({{"a.txt", first}, {longName, std::string(100000, 'b')}});
  std::string out = Text(zip, L".zip");
  EXPECT_LT(out.size(), ExtractedTextCap + 200);
  EXPECT_EQ(out.find('b'), std::string::npos);
}

// Entry type 5 is a directory and gives no line. The 1024 zero bytes are the two empty blocks that
// end a tar, so the entry behind them must not appear. The RTF member is listed by name only.
TEST(DocumentText, TarMembers) {
  std::string tar = TarEntry("dir/", "", '5') + TarEntry("dir/a.md", "# Title") + TarEntry("b.bin", "xx") +
                    TarEntry("c.rtf", "{\\rtf1 x}") + std::string(1024, '\0') + TarEntry("after", "never");
  EXPECT_EQ(Text(tar, L".tar"), "dir/a.md\n# Title\nb.bin\nc.rtf\n");
  // A header cut short at the end is not read: the bytes end exactly after 300 of its 512.
  std::string cut = TarEntry("a.txt", "alpha") + TarHeader("b.txt", 0, '0').substr(0, 300);
  // A vector of exactly this length has no terminator or spare byte behind the data that could
  // pass for more of the header.
  std::vector<unsigned char> exact(cut.begin(), cut.end());
  std::string out;
  ASSERT_TRUE(ExtractTextFromBytes(exact.data(), exact.size(), L".tar", out));
  EXPECT_EQ(out, "a.txt\nalpha\n");
  std::string none;
  // One byte short of a single 512-byte header, so the call must fail.
  EXPECT_FALSE(FromBytes(std::string(511, 'x'), L".tar", none));
}

TEST(DocumentText, ReadsFilesAndLowerCasesOnlyAsciiLetters) {
  // The random number keeps test runs at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("doctext_" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    FILE* f = fopen((dir / name).string().c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    std::string p = (dir / name).string();
    return Utf8ToWide(p.data(), p.size());
  };
  std::wstring txt = write("Notes.TXT", "MIXED Case \xC3\x89t\xC3\xA9");
  // The old content shows that a successful call replaces the output and does not append to it.
  std::string out = "kept";
  ASSERT_TRUE(ExtractDocumentText(txt, out, true));
  // \xC3\x89 stays a capital, since only A to Z are lowered.
  EXPECT_EQ(out, "mixed case \xC3\xA9t\xC3\xA9");
  ASSERT_TRUE(ExtractDocumentText(txt, out, false));
  EXPECT_EQ(out, "MIXED Case \xC3\x89t\xC3\xA9");
  // Three failures follow, for an empty, a binary and a missing file. None of them may touch the
  // output, which is checked once at the end.
  out = "kept";
  EXPECT_FALSE(ExtractDocumentText(write("empty.txt", ""), out, false));
  EXPECT_FALSE(ExtractDocumentText(write("binary.dat", std::string("\x01\0\x02", 3)), out, false));
  EXPECT_FALSE(ExtractDocumentText(txt + L".missing", out, false));
  EXPECT_EQ(out, "kept");
  std::filesystem::remove_all(dir);
}

}  // namespace
