// Archive names under code page 936 (the test runs with a Chinese locale): unflagged GBK names that
// happen to be valid UTF-8 below U+0800 are read as GBK, through the readers too; a format's word
// for UTF-8 and characters above U+07FF keep them UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Drawer/search/archive_file.h"
#include "common/utf.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {

const char kMulu[] = "\xC4\xBF\xC2\xBC.txt";  // "目录.txt" in GBK, also valid UTF-8 ("Ŀ¼.txt")

std::set<std::wstring> Listed(const std::string& bytes) {
  MemorySource src(bytes.data(), bytes.size());
  ArchiveFile a;
  a.file = &src;
  a.size = bytes.size();
  ArchiveListing l;
  EXPECT_TRUE(a.ListEntries(l, nullptr));
  return l.names;
}

void Put(std::string& s, size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A cabinet's header, one folder and one file record per name with the given attributes.
std::string Cab(const std::vector<std::pair<std::string, unsigned>>& files) {
  std::string cab(44, '\0');
  std::memcpy(&cab[0], "MSCF", 4);
  Put(cab, 16, 44, 4);  // the file records' offset
  cab[24] = 3;
  cab[25] = 1;
  Put(cab, 26, 1, 2);
  Put(cab, 28, files.size(), 2);
  for (const auto& [name, attributes] : files) {
    std::string record(16, '\0');
    Put(record, 0, 1, 4);
    Put(record, 14, attributes, 2);
    cab += record + name + std::string(1, '\0');
  }
  cab.resize(std::max<size_t>(cab.size(), 80), '\0');
  Put(cab, 8, cab.size(), 4);
  return cab;
}

TEST(ArchiveNamesCp936, UnflaggedNamesBelowU0800AreReadAsTheCodePage) {
  ASSERT_EQ(AnsiCodePage(), 936u);
  struct {
    const char* bytes;
    bool forceUtf8;
    const wchar_t* name;
  } cases[] = {
      {kMulu, false, L"\u76ee\u5f55.txt"},
      {kMulu, true, L"\u013f\u00bc.txt"},
      {"\xD1\xA7\xCF\xB0", false, L"\u5b66\u4e60"},            // "学习"
      {"\xB1\xA8\xB8\xE6", false, L"\u62a5\u544a"},            // "报告": no UTF-8 at all
      {"\xE4\xB8\xAD\xE6\x96\x87", false, L"\u4e2d\u6587"},    // "中文" in UTF-8, above U+07FF
      {"notes.txt", false, L"notes.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeArchiveName(reinterpret_cast<const unsigned char*>(c.bytes), strlen(c.bytes), c.forceUtf8), c.name)
        << c.bytes << " " << c.forceUtf8;
  }
  ZipMember plain, flagged;
  plain.name = flagged.name = kMulu;
  plain.data = flagged.data = "x";
  flagged.flags = 0x0800;
  EXPECT_EQ(Listed(BuildZip({plain})), (std::set<std::wstring>{L"\u76ee\u5f55.txt"}));
  EXPECT_EQ(Listed(BuildZip({flagged})), (std::set<std::wstring>{L"\u013f\u00bc.txt"}));
  EXPECT_EQ(Listed(Cab({{kMulu, 0x20}, {std::string("\xD1\xA7\xCF\xB0.txt"), 0xA0}})),
            (std::set<std::wstring>{L"\u76ee\u5f55.txt", L"\u0467\u03f0.txt"}));
}

}  // namespace
