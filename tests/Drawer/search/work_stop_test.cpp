// Readers give up once the generation their thread watches moves on, and run to the end while it
// stays; hostile character references cost one pass.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Drawer/search/document_text.h"
#include "Drawer/search/pdf_text.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/search/zip_reader.h"
#include "tests/Drawer/search/tar_builder.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {

using Extractor = bool (*)(const unsigned char*, size_t, std::string&);

bool Extract(Extractor extract, const std::string& bytes, std::string& out) {
  return extract(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
}

TEST(WorkStop, EveryExtractorStopsOnceItsGenerationMovesOn) {
  const std::string words(3 << 20, 'w');  // past the once-per-MiB checks of the long walks
  const std::string content = "BT /F1 12 Tf (" + std::string(1000, 'p') + ") Tj ET";
  const std::string pdf = "%PDF-1.4\n1 0 obj\n<</Length " + std::to_string(content.size()) + ">>\nstream\r\n" +
                          content + "\nendstream\nendobj\ntrailer\n<<>>\n%%EOF\n";
  struct {
    const char* what;
    Extractor extract;
    std::string bytes;
  } cases[] = {
      {"docx", ExtractOoxmlText, BuildZip({{"word/document.xml", "<w:p><w:t>" + words + "</w:t></w:p>"}})},
      {"zip", ExtractZipMembersText, BuildZip({{"a.txt", words}})},
      {"tar", ExtractTarMembersText, TarEntry("a.txt", words) + std::string(1024, '\0')},
      {"rtf", ExtractRtfText, "{\\rtf1 " + words + "}"},
      {"pdf", ExtractPdfText, pdf},
  };
  std::atomic<uint64_t> current{7};
  for (const auto& c : cases) {
    std::string out;
    {
      WorkGenerationWatch watch(&current, 7);
      EXPECT_TRUE(Extract(c.extract, c.bytes, out)) << c.what;
    }
    EXPECT_FALSE(out.empty()) << c.what;
    current.store(8);
    out.clear();
    {
      WorkGenerationWatch watch(&current, 7);
      EXPECT_TRUE(WorkStopped());
      EXPECT_FALSE(Extract(c.extract, c.bytes, out)) << c.what;
    }
    EXPECT_FALSE(WorkStopped()) << "the watch ends with its scope";
    EXPECT_TRUE(Extract(c.extract, c.bytes, out)) << c.what;
    current.store(7);
  }
}

TEST(WorkStop, ZipMembersStopInflating) {
  std::string zip = BuildZip({{"big.txt", std::string(1 << 20, 'z')}});
  ZipArchive archive;
  ASSERT_TRUE(ZipOpenMemory(archive, zip.data(), zip.size()));
  std::atomic<uint64_t> current{1};
  std::string out;
  {
    WorkGenerationWatch watch(&current, 2);
    EXPECT_FALSE(ZipExtract(archive, 0, 2 << 20, out));
    EXPECT_FALSE(ZipExtractPrefix(archive, 0, 4096, out));
  }
  EXPECT_TRUE(ZipExtract(archive, 0, 2 << 20, out));
  EXPECT_EQ(out.size(), 1u << 20);
}

// Megabytes of '&' with no ';' near: every '&' stays text, and the scan never looks past the
// 10 bytes a reference may take (a search to the end for each '&' would run for minutes).
TEST(WorkStop, AmpersandFloodsDecodeInOnePass) {
  const std::string flood(4 << 20, '&');
  struct {
    const char* what;
    std::string package;
    std::string text;
  } cases[] = {
      {"docx", BuildZip({{"word/document.xml", "<w:p><w:t>" + flood + "</w:t></w:p>"}}), flood},
      {"pptx", BuildZip({{"ppt/slides/slide1.xml", "<a:p><a:t>" + flood + "</a:t></a:p>"}}), flood},
      {"xlsx", BuildZip({{"xl/sharedStrings.xml", "<sst><si><t>" + flood + "</t></si></sst>"}}), flood},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(Extract(ExtractOoxmlText, c.package, out)) << c.what;
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    EXPECT_EQ(out.size(), c.text.size()) << c.what;
    EXPECT_EQ(out, c.text) << c.what;
  }
  // The ';' may lie 10 bytes after the '&', not 11.
  EXPECT_EQ(DecodeEntities("&#x0000041; &#x00000041;"), "A &#x00000041;");
}

}  // namespace
