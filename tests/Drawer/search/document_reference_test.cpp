// Agreement with the reference extractors of this machine on documents made by real producers: the
// share of the reference's words that our text also holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "Drawer/search/document_text.h"
#include "common/utf.h"

namespace {

std::string Documents() { return std::getenv("DOCUMENTS") ? std::getenv("DOCUMENTS") : "."; }

std::string RunTool(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Words: runs of ASCII letters and digits and non-ASCII bytes, lower-cased.
std::map<std::string, int> Words(const std::string& text, bool lettersOnly) {
  std::map<std::string, int> words;
  std::string w;
  auto flush = [&] {
    bool digits = !w.empty() && w.find_first_not_of("0123456789") == std::string::npos;
    if (!w.empty() && !(lettersOnly && digits)) ++words[w];
    w.clear();
  };
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80) w.push_back(static_cast<char>(c));
    else if (c >= 'A' && c <= 'Z') w.push_back(static_cast<char>(c + 32));
    else flush();
  }
  flush();
  return words;
}

// The share of want's words (with their counts) that got holds.
double Overlap(const std::map<std::string, int>& want, const std::map<std::string, int>& got, std::string& missing) {
  int total = 0, found = 0;
  for (const auto& w : want) {
    total += w.second;
    auto it = got.find(w.first);
    int have = it == got.end() ? 0 : std::min(it->second, w.second);
    found += have;
    if (have < w.second) missing += " " + w.first;
  }
  return total ? static_cast<double>(found) / total : 0;
}

TEST(DocumentReference, OursHoldsTheReferenceWords) {
  struct {
    const char* file;
    const char* reference;  // %s: the file
    bool lettersOnly;       // workbooks: only shared strings are taken, numbers are not
  } cases[] = {
      {"letter-writer.pdf", "pdftotext -enc UTF-8 '%s' -", false},
      {"letter-objstm.pdf", "pdftotext -enc UTF-8 '%s' -", false},
      {"notes-gs.pdf", "pdftotext -enc UTF-8 '%s' -", false},
      {"notes-gs-objstm.pdf", "pdftotext -enc UTF-8 '%s' -", false},
      {"letter.doc", "antiword -m UTF-8.txt '%s'", false},
      {"letter.doc", "catdoc -d utf-8 '%s'", false},
      {"letter.docx", "docx2txt '%s' -", false},
      {"figures.xls", "xls2csv -d utf-8 '%s'", true},
  };
  for (const auto& c : cases) {
    std::string path = Documents() + "/" + c.file;
    char command[1024];
    snprintf(command, sizeof command, c.reference, path.c_str());
    std::map<std::string, int> ref = Words(RunTool(std::string(command) + " 2>/dev/null"), c.lettersOnly);
    ASSERT_GE(ref.size(), 10u) << c.file << ": the reference tool yields too little (" << command << ")";
    std::string ours;
    ASSERT_TRUE(ExtractDocumentText(Utf8ToWide(path.data(), path.size()), ours, false)) << c.file;
    std::map<std::string, int> got = Words(ours, c.lettersOnly);
    std::string missing;
    EXPECT_GE(Overlap(ref, got, missing), 0.95) << c.file << " with " << command << ": missing" << missing;
  }
}

std::map<std::string, int> WordList(const std::string& path) {
  std::map<std::string, int> words;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return words;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string w(line);
    while (!w.empty() && (w.back() == '\n' || w.back() == '\r')) w.pop_back();
    if (!w.empty()) ++words[w];
  }
  std::fclose(f);
  return words;
}

// Documents held out of the development, made by LibreOffice (embedded fonts, a CJK subset, a
// photo), groff's PDF writer and ghostscript, against the words pdftotext and docx2txt gave when
// they were made: our words hold theirs, and (precision) hardly anything else.
TEST(DocumentReference, HeldOutDocumentsMatchTheReferenceWords) {
  struct {
    const char* file;
    const char* words;
    double precision;  // 0: not checked
  } cases[] = {
      {"harbour-writer.pdf", "harbour-writer.pdf.words", 0.95}, {"manual-groff.pdf", "manual-groff.pdf.words", 0.95},
      {"manual-gs.pdf", "manual-gs.pdf.words", 0.95},           {"harbour.docx", "harbour.docx.words", 0.95},
      {"harbour.rtf", "harbour.docx.words", 0.95},
  };
  for (const auto& c : cases) {
    std::map<std::string, int> ref = WordList(Documents() + "/" + c.words);
    ASSERT_GE(ref.size(), 50u) << c.words;
    std::string path = Documents() + "/" + c.file, ours;
    ASSERT_TRUE(ExtractDocumentText(Utf8ToWide(path.data(), path.size()), ours, false)) << c.file;
    std::map<std::string, int> got = Words(ours, false);
    std::string missing, extra;
    EXPECT_GE(Overlap(ref, got, missing), 0.98) << c.file << ": missing" << missing;
    if (c.precision > 0) EXPECT_GE(Overlap(got, ref, extra), c.precision) << c.file << ": not in the reference" << extra.substr(0, 2000);
  }
}

// The formats without a reference tool here yield their known text.
TEST(DocumentReference, OtherFormatsYieldTheirText) {
  struct {
    const char* file;
    const char* phrase;
  } cases[] = {
      {"letter.rtf", "raffle prize was won by Zo\xC3\xAB Fern\xC3\xA1ndez"},
      {"figures.xlsx", "best seller in spring"},
      {"slides.pptx", "Fa\xC3\xA7" "ade cleaning costs 4,500 euros"},
      {"slides.ppt", "Shelving arrives after the summer holidays"},
  };
  for (const auto& c : cases) {
    std::string path = Documents() + "/" + c.file;
    std::string ours;
    ASSERT_TRUE(ExtractDocumentText(Utf8ToWide(path.data(), path.size()), ours, false)) << c.file;
    EXPECT_NE(ours.find(c.phrase), std::string::npos) << c.file << ":\n" << ours;
  }
}

}  // namespace
