// One document extractor (chosen at build time) on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Drawer/search/compound_file.h"
#include "Drawer/search/document_text.h"
#include "Drawer/search/pdf_text.h"
#include "Drawer/search/zip_reader.h"
#include "tests/support/fuzz_work_budget.h"

// Most branches look only for crashes and overspent work; those that trap also check a promise
// about the size of the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  std::string out;
#if defined(FUZZ_FORMAT_zip)
  ZipArchive zip;
  if (ZipOpenMemory(zip, data, size)) {
    std::string member;
    for (size_t i = 0; i < ZipCount(zip); ++i) {
      // A successful extraction must yield exactly the size the directory states. Failure is
      // allowed, for instance for a member above the 1 MiB limit.
      if (ZipExtract(zip, i, 1 << 20, member) && member.size() != ZipStat(zip, i)->size) __builtin_trap();
      if (ZipExtractPrefix(zip, i, 100, member) && member.size() > 100) __builtin_trap();
    }
  }
#elif defined(FUZZ_FORMAT_ooxml)
  ExtractOoxmlText(data, size, out);
#elif defined(FUZZ_FORMAT_members)
  ExtractZipMembersText(data, size, out);
  std::string tar;
  ExtractTarMembersText(data, size, tar);
  // Unlike the PDF branch, this one grants an allowance above the cap, because member names are
  // written too and may pass it.
  if (tar.size() > ExtractedTextCap + 2 * 512 * 101) __builtin_trap();
#elif defined(FUZZ_FORMAT_pdf)
  ExtractPdfText(data, size, out);
  if (out.size() > ExtractedTextCap) __builtin_trap();
#elif defined(FUZZ_FORMAT_doc)
  ExtractDocText(data, size, out);
#elif defined(FUZZ_FORMAT_xls)
  ExtractXlsText(data, size, out);
#elif defined(FUZZ_FORMAT_ppt)
  ExtractPptFileText(data, size, out);
  // Runs with the first call's text still in out, so it also meets a filled buffer.
  ExtractPptText(data, size, 0, out);
#elif defined(FUZZ_FORMAT_cfb)
  CompoundFile cf;
  cf.Open(data, size);
  std::string s;
  if (cf.ok) {
    cf.ReadStream(L"WordDocument", s);
    if (s.size() > size) __builtin_trap();  // distinct sectors: never more than the file
  }
#elif defined(FUZZ_FORMAT_rtf)
  ExtractRtfText(data, size, out);
#else
  // Decoding comes first, as HtmlToText works on the decoded text and not on the raw bytes.
  std::string text = DecodeTextFile(data, size);
  HtmlToText(text, out);
#endif
  return 0;
}
