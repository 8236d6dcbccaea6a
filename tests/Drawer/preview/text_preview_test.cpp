// Query snippets with their hit ranges, the plain text preview, Photoshop thumbnails and captions.
#include <gtest/gtest.h>

#include <string>

#include "Drawer/preview/document_caption.h"
#include "Drawer/preview/peek_texts.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/preview/psd_thumbnail.h"
#include "Drawer/preview/text_snippet.h"
#include "common/ui_strings.h"
#include "common/utf.h"

namespace {

// Checks the text side of the previews: query snippets with their hit ranges, cleaned plain text,
// the JPEG embedded in a Photoshop file, and captions in two languages. The Photoshop helpers
// nest: Thumbnail makes the data, Resource wraps it, Psd puts the resources into a file, and Find
// searches the result. Two of them can declare a false size to test damaged input. The caption
// tests pass the language in as a function, so the machine's own language does not matter. Hit
// ranges are half open and count from the start of the snippet, not of the source text.
std::wstring Hit(const std::wstring& text, const HitRange& r) { return text.substr(r.begin, r.end - r.begin); }

// Writes the lowest bytes of v, most significant first, as the file format requires: 1036 in two
// bytes is 04 0C. Higher bits are dropped without notice, so the caller must pick a wide enough
// field.
void PutBe(std::string& s, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One image resource: "8BIM", id, an empty padded name, size and data (padded to even).
std::string Resource(uint16_t id, const std::string& data, int64_t declared = -1) {
  std::string r = "8BIM";
  PutBe(r, id, 2);
  // The explicit length is needed because a plain "\0\0" would end at its first zero and append
  // nothing.
  r += std::string("\0\0", 2);
  // A negative value means the true size. Any other value goes into the size field alone, while
  // the data keeps its real length.
  PutBe(r, declared < 0 ? data.size() : static_cast<uint64_t>(declared), 4);
  r += data;
  // The padding byte is not counted in the size field, so a reader has to round an odd size up to
  // find the next resource.
  if (data.size() % 2) r.push_back('\0');
  return r;
}

// The header before the JPEG is 4 + 16 + 4 + 2 + 2 = 28 bytes, so the JPEG length has to equal the
// resource size less 28.
std::string Thumbnail(uint32_t format, const std::string& jpeg, int64_t declaredC = -1) {
  std::string h;
  PutBe(h, format, 4);
  h += std::string(16, '\0');
  PutBe(h, declaredC < 0 ? jpeg.size() : static_cast<uint64_t>(declaredC), 4);
  PutBe(h, 24, 2);
  PutBe(h, 1, 2);
  return h + jpeg;
}

// The signature, version and 20 zero bytes make 26; two 4-byte lengths follow, so the first
// resource starts at offset 34.
std::string Psd(const std::string& resources) {
  std::string f = "8BPS";
  PutBe(f, 1, 2);
  f += std::string(20, '\0');
  PutBe(f, 0, 4);  // no colour-mode data
  PutBe(f, resources.size(), 4);
  return f + resources + std::string(16, '\0');
}

bool Find(const std::string& file, uint64_t& offset, uint32_t& length) {
  MemorySource source(file.data(), file.size());
  return FindPsdThumbnail(source, file.size(), offset, length);
}

}  // namespace

TEST(QuerySnippet, WindowAroundTheFirstHit) {
  std::wstring early = std::wstring(30, L'a') + L" Alpha then more text";
  std::wstring text;
  std::vector<HitRange> hits;
  // Matching ignores case. Fewer than 48 characters stand before the hit, so the snippet starts
  // where the text does.
  ASSERT_TRUE(BuildQuerySnippet(early, L"alpha", text, hits));
  EXPECT_EQ(text.substr(0, 3), L"aaa");  // a hit at 30: no leading ellipsis
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(Hit(text, hits[0]), L"Alpha");

  std::wstring late = std::wstring(100, L'b') + L" ALPHA" + std::wstring(2000, L'c');
  // The hit is at 101, so the snippet starts at 53 and takes 47 b's and the blank before it. From
  // the hit on it keeps 1600 characters, and both cut ends get an ellipsis.
  ASSERT_TRUE(BuildQuerySnippet(late, L"Alpha", text, hits));
  EXPECT_EQ(text[0], L'\u2026');
  EXPECT_EQ(text.substr(1, 48), std::wstring(48, L'b').substr(0, 47) + L" ");
  EXPECT_EQ(text.back(), L'\u2026');
  EXPECT_EQ(text.size(), 1u + 48 + 1600 + 1);
  ASSERT_EQ(hits.size(), 1u);
  // The leading ellipsis shifts the range: the hit begins at 1 + 48 = 49 in the snippet.
  EXPECT_EQ(Hit(text, hits[0]), L"ALPHA");
}

TEST(QuerySnippet, PlainAndPatternWordsMarkEveryHit) {
  std::wstring T = L"zeta\tbeeeta one\nalpha two alpha BETA";
  std::wstring text;
  std::vector<HitRange> hits;
  // The pattern first matches at 5 and the plain word only later. The ranges are grouped by query
  // word and not by position, so code that draws them in text order has to sort them first.
  ASSERT_TRUE(BuildQuerySnippet(T, L"Alpha re:be+ta", text, hits));
  EXPECT_EQ(text, T);  // from the earlier first hit (the pattern's), which lies under 48
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(Hit(text, hits[0]), L"alpha");
  EXPECT_EQ(Hit(text, hits[1]), L"alpha");
  EXPECT_EQ(Hit(text, hits[2]), L"beeeta");
  EXPECT_EQ(Hit(text, hits[3]), L"BETA");
  text = L"untouched";
  EXPECT_FALSE(BuildQuerySnippet(T, L"alpha gamma", text, hits));  // every word must hit
  // A failed call leaves the caller's text as it was.
  EXPECT_EQ(text, L"untouched");
  // A query of blanks holds no word, and that counts as no match rather than a match of
  // everything.
  EXPECT_FALSE(BuildQuerySnippet(T, L"  \t ", text, hits));
  std::wstring spaces = std::wstring(60, L' ') + L"x" + std::wstring(60, L'\n');
  EXPECT_TRUE(BuildQuerySnippet(spaces, L"x", text, hits));
  std::wstring blanks = L"\t\t\r\n  \n";
  EXPECT_FALSE(BuildQuerySnippet(blanks, L"\t", text, hits));  // a blank word never stands alone
}

TEST(TextPreview, ThresholdsLinesAndBlankRuns) {
  // The limit is 16 bytes: 15 give nothing, 16 are shown.
  EXPECT_EQ(TextPreviewFromUtf8("fifteen bytes!!"), L"");
  EXPECT_EQ(TextPreviewFromUtf8("sixteen bytes!!!"), L"sixteen bytes!!!");
  std::string binary(100, 'a');
  // Puts 11 control bytes among 100, at 0, 9, 18 and so on up to 90, which is enough for the text
  // to count as binary.
  for (int i = 0; i < 11; ++i) binary[i * 9] = '\x01';
  EXPECT_EQ(TextPreviewFromUtf8(binary), L"");
  // Blank lines at both ends go, a run between two lines shrinks to one, a tab becomes a blank and
  // trailing blanks are cut.
  EXPECT_EQ(TextPreviewFromUtf8("\n\n  \nfirst\tline  \r\n\n\n\nsecond\n\n"), L"first line\n\nsecond");
  // One long line (a minified file) keeps its first 4,096 characters, never half a surrogate pair.
  EXPECT_EQ(TextPreviewFromUtf8(std::string(1300000, 'q')), std::wstring(4096, L'q'));
  // The brace and 4094 letters make 4095 characters. The emoji needs two UTF-16 units and only one
  // place is left, so it is dropped whole, and the line after it is not taken either.
  EXPECT_EQ(TextPreviewFromUtf8("{" + std::string(4094, 'q') + "\xF0\x9F\x98\x80}\nnext"),
            L"{" + std::wstring(4094, L'q'));
  // The 4,096 limit counts within one line, so the short line before it takes nothing away from
  // the long one.
  EXPECT_EQ(TextPreviewFromUtf8("short\n" + std::string(5000, 'q')), L"short\n" + std::wstring(4096, L'q'));
  std::string many;
  for (int i = 0; i < 100; ++i) many += "line " + std::to_string(i) + "\n";
  // The lines are short, about 300 characters for 40 of them, so the limit of 40 lines applies
  // here, with 39 breaks between them.
  std::wstring forty = TextPreviewFromUtf8(many);
  EXPECT_EQ(std::count(forty.begin(), forty.end(), L'\n'), 39);
  std::string longLines;
  for (int i = 0; i < 10; ++i) longLines += std::string(700, 'a' + i) + "\n";
  // Two lines make 1401 characters with their break, still under 1,600, so the third is added
  // whole: 2100 letters and two breaks.
  EXPECT_EQ(TextPreviewFromUtf8(longLines).size(), 3 * 700u + 2);  // stops once 1,600 are reached
}

TEST(PsdThumbnail, TakesOnlyTheFirstThumbnailResource) {
  const std::string jpeg = "\xFF\xD8\xFF\xE0 jpeg bytes";
  uint64_t offset = 0;
  uint32_t length = 0;
  // The first resource has another id and an odd length of 3, so the thumbnail is found only if
  // the search skips the padding byte too.
  std::string good = Psd(Resource(1005, "abc") + Resource(1036, Thumbnail(1, jpeg)));
  ASSERT_TRUE(Find(good, offset, length));
  EXPECT_EQ(good.substr(offset, length), jpeg);
  // The first thumbnail has format 0 and is refused. The good one behind it is not tried, so a bad
  // first entry ends the search.
  EXPECT_FALSE(Find(Psd(Resource(1036, Thumbnail(0, jpeg)) + Resource(1036, Thumbnail(1, jpeg))), offset, length));
  // The data has to begin with the JPEG start marker FF D8; a matching format and length are not
  // enough.
  EXPECT_FALSE(Find(Psd(Resource(1036, Thumbnail(1, "\xFF\xD9 not a jpeg"))), offset, length));
  EXPECT_FALSE(Find(Psd(Resource(1036, Thumbnail(1, jpeg, 9999))), offset, length));  // C must be S - 28
  // A size field far past the file.
  EXPECT_FALSE(Find(Psd(Resource(1036, Thumbnail(1, jpeg), 0xFFFFFFF0u)), offset, length));
  std::string bigC = Psd(Resource(1036, Thumbnail(1, jpeg)));
  EXPECT_FALSE(Find(bigC.substr(0, 40), offset, length));  // cut short
  std::string huge = Psd(Resource(1036, Thumbnail(1, jpeg + std::string(kPsdThumbnailMax, 'j'))));
  EXPECT_FALSE(Find(huge, offset, length));  // larger than any thumbnail taken
  std::string psb = good;
  // Bytes 4 and 5 hold the version with the high byte first, so this changes 1 to 2. Versions 1
  // and 2 are accepted, 3 is not.
  psb[5] = 2;
  EXPECT_TRUE(Find(psb, offset, length));
  psb[5] = 3;
  EXPECT_FALSE(Find(psb, offset, length));
}

TEST(DocumentCaption, KindWords) {
  const struct {
    const wchar_t* path;
    const wchar_t* word;
  } cases[] = {{L"C:\\a\\report.PDF", L"PDF"}, {L"C:\\a\\sheet.xls", L"\u8868\u683C"}, {L"C:\\a\\talk.pptx", L"\u6F14\u793A"},
               {L"C:\\a\\notes.md", L"MD"},     {L"C:\\a\\README", L"\u6587\u6863"},   {L"C:\\a\\x.docx", L"\u6587\u6863"},
               {L"C:\\a\\x.html", L"HTML"},      {L"C:\\a.b\\noext", L"\u6587\u6863"}};
  // The extension is matched without regard to case. In the last path the only dot belongs to the
  // folder, so the file has no extension and gets the general document word.
  for (const auto& c : cases) EXPECT_EQ(DocumentKindWord(c.path), c.word) << c.path;
}

// These match the function type that the caption builders take, with the Windows language ids for
// US English and Simplified Chinese.
const wchar_t* English(const wchar_t* text) { return LocalizeForLanguage(text, 0x0409); }
const wchar_t* Chinese(const wchar_t* text) { return LocalizeForLanguage(text, 0x0804); }

bool HasCjk(const std::wstring& text) {
  for (wchar_t c : text) {
    // The ranges also cover Chinese punctuation and full-width forms, so a leftover full-width
    // bracket is caught. The middle dot U+00B7 and the arrow U+2193 lie outside them and may
    // appear in English texts.
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
  }
  return false;
}

TEST(DocumentCaption, KindWordsInTheUsersLanguage) {
  const struct {
    const wchar_t* path;
    const wchar_t* english;
    const wchar_t* chinese;
  } cases[] = {{L"a.docx", L"Document \u00B7 2.0 KB", L"\u6587\u6863 \u00B7 2.0 KB"},
               {L"a.xlsx", L"Spreadsheet \u00B7 2.0 KB", L"\u8868\u683C \u00B7 2.0 KB"},
               {L"a.ppt", L"Presentation \u00B7 2.0 KB", L"\u6F14\u793A \u00B7 2.0 KB"},
               {L"README", L"Document \u00B7 2.0 KB", L"\u6587\u6863 \u00B7 2.0 KB"},
               {L"a.pdf", L"PDF \u00B7 2.0 KB", L"PDF \u00B7 2.0 KB"},
               {L"a.md", L"MD \u00B7 2.0 KB", L"MD \u00B7 2.0 KB"}};
  for (const auto& c : cases) {
    // 2048 / 1024 gives 2.0 KB. Only the general words are translated; an extension used as the
    // word, such as PDF or MD, is the same in both languages.
    EXPECT_EQ(DocumentCaption(c.path, 2048, English), c.english) << c.path;
    EXPECT_EQ(DocumentCaption(c.path, 2048, Chinese), c.chinese) << c.path;
  }
}

// Every text of the archive face and the failure cards: English without a Chinese character, and under
// Chinese the texts as they always were.
TEST(PeekTexts, EnglishHasNoChineseAndChineseIsUnchanged) {
  const struct {
    std::wstring english, chinese;
  } cases[] = {
      {ArchiveFaceTitle(English), ArchiveFaceTitle(Chinese)},
      {ArchiveCaption(30, 3584, English), ArchiveCaption(30, 3584, Chinese)},
      {ArchiveEmptyText(English), ArchiveEmptyText(Chinese)},
      {ArchiveMoreText(12, English), ArchiveMoreText(12, Chinese)},
      {PeekFailureText(kPreviewDocument, English), PeekFailureText(kPreviewDocument, Chinese)},
      {PeekFailureText(kPreviewMedia, English), PeekFailureText(kPreviewMedia, Chinese)},
      {PeekFailureText(kPreviewImage, English), PeekFailureText(kPreviewImage, Chinese)},
      {PeekFailureText(kPreviewImage, English, true), PeekFailureText(kPreviewImage, Chinese, true)},
      {PeekFailureText(kPreviewImage, English, false, true), PeekFailureText(kPreviewImage, Chinese, false, true)},
  };
  for (const auto& c : cases) EXPECT_FALSE(HasCjk(c.english)) << WideToUtf8(c.english);
  // The checks from here on pick entries by position, so a new entry belongs at the end of the
  // table; one put earlier would shift the texts compared. Entry 7 is the image failure with its
  // third argument true.
  EXPECT_EQ(cases[0].chinese, L"压缩文件预览");
  EXPECT_EQ(cases[1].chinese, L"30 项 · 3.5 KB");
  EXPECT_EQ(cases[1].english, L"30 items · 3.5 KB");
  EXPECT_EQ(cases[2].chinese, L"（空压缩包）");
  EXPECT_EQ(cases[3].chinese, L"↓ 还有 12 项");
  EXPECT_EQ(cases[3].english, L"↓ 12 more items");
  EXPECT_EQ(cases[4].chinese, L"无法读取文档预览");
  EXPECT_EQ(cases[5].chinese, L"无法读取媒体信息");
  EXPECT_EQ(cases[6].chinese, L"无法解码此图片");
  EXPECT_EQ(cases[7].chinese, L"图片太大，无法预览");
  EXPECT_EQ(cases[7].english, L"Too large to preview");
}
