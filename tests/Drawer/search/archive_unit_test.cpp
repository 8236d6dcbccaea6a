// Readers on small in-memory images: name rules, number readers and crafted headers.
#include <gtest/gtest.h>

#include <cstring>

#include "Drawer/search/archive_file.h"
#include "common/work_count.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {

bool ListBytes(const std::vector<unsigned char>& bytes, ArchiveListing& l, const wchar_t* ext = nullptr) {
  MemorySource src(bytes.data(), bytes.size());
  ArchiveFile a;
  a.file = &src;
  a.size = bytes.size();
  return a.ListEntries(l, ext);
}

TEST(ArchiveListing, NameRules) {
  // The peek's listing (firstOnly) keeps the same first names, count and names as the full one.
  for (bool firstOnly : {false, true}) {
    ArchiveListing l;
    l.firstOnly = firstOnly;
    const wchar_t* names[] = {L"a\\b.txt", L"__MACOSX/x", L"__macosx/y", L"a/__MACOSX/x", L"a/._b", L"a/.DS_Store",
                              L"a//b",     L"/a",         L"a/._",        L"dir/",        L"a/b.txt", L"",
                              L"a\\/c",    L"\\a",       L"./",          L".",       L"./a/b.txt", L"././e",
                              L".\\"};
    for (const wchar_t* n : names) l.AddEntry(n, wcslen(n));
    // The folder a tar was made in ("./", ".") is no entry, and "./" before a name goes.
    EXPECT_EQ(l.firstNames, (std::vector<std::wstring>{L"a/b.txt", L"a/__MACOSX/x", L"a/._", L"dir/", L"e"})) << firstOnly;
    EXPECT_EQ(l.DistinctCount(), 5u) << firstOnly;
    for (int i = 0; i < 300; ++i) l.AddEntry(L"n" + std::to_wstring(i));
    EXPECT_EQ(l.firstNames.size(), 256u) << firstOnly;
    EXPECT_EQ(l.firstNames.back(), L"n250") << firstOnly;
    EXPECT_EQ(l.DistinctCount(), 305u) << firstOnly;
    EXPECT_TRUE(l.HasName(L"a/b.txt") && l.HasName(L"dir/") && l.HasName(L"n0") && l.HasName(L"n299")) << firstOnly;
    EXPECT_FALSE(l.HasName(L"a\\b.txt") || l.HasName(L"dir") || l.HasName(L"n300") || l.HasName(L"__MACOSX/x") ||
                 l.HasName(L""))
        << firstOnly;
    EXPECT_EQ(l.names.empty(), firstOnly);
  }
}

TEST(ArchiveListing, DuplicatesPastTheFirstNamesAreCountedOnceAndCaseCounts) {
  for (bool firstOnly : {false, true}) {
    ArchiveListing l;
    l.firstOnly = firstOnly;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 5000; ++i) l.AddEntry(L"d" + std::to_wstring(i % 97) + L"/f" + std::to_wstring(i) + L".txt");
    }
    l.AddEntry(L"D0/F0.TXT");
    l.AddEntry(L"d0\\f0.txt");
    EXPECT_EQ(l.DistinctCount(), 5001u) << firstOnly;
    EXPECT_EQ(l.firstNames.size(), 256u) << firstOnly;
    EXPECT_EQ(l.firstNames[255], L"d61/f255.txt") << firstOnly;
    EXPECT_TRUE(l.HasName(L"d52/f4999.txt") && l.HasName(L"D0/F0.TXT")) << firstOnly;
    EXPECT_FALSE(l.HasName(L"d53/f5000.txt") || l.HasName(L"d0/F0.txt")) << firstOnly;
  }
}

// Valid UTF-8 whose letters all lie in 0080-07FF is read in the ANSI code page (1252 here) unless
// the format says UTF-8: GBK's "目录" and "学习" are such byte pairs.
TEST(ArchiveListing, DecodeArchiveName) {
  struct {
    const char* bytes;
    bool forceUtf8;
    const wchar_t* name;
  } cases[] = {
      {"\xC3\xA9" "e", true, L"\u00e9e"},
      {"\xC3\xA9" "e", false, L"\u00c3\u00a9" L"e"},
      {"\xD0\x9F\xD1\x80", true, L"\u041f\u0440"},                       // "Пр"
      {"\xD0\x9F\xD1\x80", false, L"\u00d0\u0178\u00d1\u20ac"},
      {"\xC4\xBF\xC2\xBC.txt", true, L"\u013f\u00bc.txt"},               // "目录" read as UTF-8
      {"\xC4\xBF\xC2\xBC.txt", false, L"\u00c4\u00bf\u00c2\u00bc.txt"},
      {"\xE4\xB8\xAD/\xC3\xA9", false, L"\u4e2d/\u00e9"},                 // one letter above 07FF
      {"plain.txt", false, L"plain.txt"},
      {"a\xE9" "b", true, L"a\u00e9" L"b"},                                    // not UTF-8
      {"\xC0\xAF", true, L"\u00c0\u00af"},                                  // overlong "/": not UTF-8
      {"", true, L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeArchiveName(reinterpret_cast<const unsigned char*>(c.bytes), strlen(c.bytes), c.forceUtf8), c.name)
        << c.bytes << " " << c.forceUtf8;
  }
}

TEST(ArchiveListing, Read7zNumber) {
  struct Case {
    std::vector<unsigned char> bytes;
    bool ok;
    uint64_t value;
    size_t end;
  } cases[] = {
      {{0x05}, true, 5, 1},
      {{0x80, 0xD7}, true, 0xD7, 2},
      {{0xBF, 0xFF}, true, 0x3FFF, 2},
      {{0xC1, 0x02, 0x03}, true, 0x10302, 3},
      {{0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, true, 0x0807060504030201ull, 9},
      {{0xFF, 1, 2, 3}, false, 0, 0},
      {{0x80}, false, 0, 0},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    uint64_t v = 0;
    EXPECT_EQ(Read7zNumber(c.bytes.data(), c.bytes.size(), pos, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(pos, c.end);
    }
  }
}

TEST(ArchiveReaders, OverLongZipNamesAreListedCut) {
  // Names past what a listing keeps show their start and end around "…"; each still counts.
  struct {
    size_t length;
    bool cut;
  } cases[] = {{100, false}, {kArchiveNameMax, false}, {kArchiveNameMax + 1, true}, {60000, true}, {65535, true}};
  std::vector<ZipMember> members;
  std::vector<std::wstring> expected;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    std::string end = "-" + std::to_string(i) + ".txt";
    ZipMember m;
    m.name = std::string(cases[i].length - end.size(), 'n') + end;
    m.deflate = false;
    members.push_back(m);
    std::wstring wide(m.name.begin(), m.name.end());
    if (cases[i].cut) {
      size_t head = kArchiveNameMax - 1 - kArchiveNameTail;
      wide = wide.substr(0, head) + L"\u2026" + wide.substr(wide.size() - kArchiveNameTail);
    }
    expected.push_back(wide);
  }
  std::string zip = BuildZip(members);
  for (bool firstOnly : {false, true}) {
    ArchiveListing l;
    l.firstOnly = firstOnly;
    EXPECT_TRUE(ListBytes(std::vector<unsigned char>(zip.begin(), zip.end()), l, L".zip"));
    EXPECT_EQ(l.firstNames, expected) << firstOnly;
    EXPECT_EQ(l.DistinctCount(), expected.size()) << firstOnly;
    for (const std::wstring& n : l.firstNames) EXPECT_LE(n.size(), kArchiveNameMax);
  }
}

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(ArchiveReaders, CraftedHeadersAreRefused) {
  ArchiveListing l;
  // 7z whose header offset overflows when added to the header position.
  std::vector<unsigned char> z(64, 0);
  const unsigned char sig7z[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  std::memcpy(z.data(), sig7z, 6);
  for (int i = 0; i < 8; ++i) z[12 + i] = 0xFF;
  z[20] = 8;
  EXPECT_FALSE(ListBytes(z, l));
  // RAR 5 whose size number runs past 63 bits.
  std::vector<unsigned char> r5 = {'R', 'a', 'r', '!', 0x1A, 7, 1, 0, 0, 0, 0, 0,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0};
  EXPECT_FALSE(ListBytes(r5, l));
  // tar whose first block is cut: a header starting in the last 511 bytes is not read.
  std::vector<unsigned char> tar(700, 0);
  std::memcpy(tar.data(), "name", 4);
  std::memcpy(tar.data() + 257, "ustar", 5);
  EXPECT_FALSE(ListBytes(tar, l));
  // ISO whose root records all have length 0 (each must still advance).
  std::vector<unsigned char> iso(0x8000 + 4 * 2048, 0);
  iso[0x8000] = 1;
  std::memcpy(&iso[0x8001], "CD001", 5);
  Put32(iso, 0x8000 + 158, 18);
  Put32(iso, 0x8000 + 166, 2048);
  iso[0x8800] = 255;
  std::memcpy(&iso[0x8801], "CD001", 5);
  ArchiveListing i0;
  EXPECT_FALSE(ListBytes(iso, i0));
  // CAB whose file table claims more files than it holds.
  std::vector<unsigned char> cab(80, 0);
  std::memcpy(cab.data(), "MSCF", 4);
  Put32(cab, 16, 44);
  cab[28] = 3;
  std::memcpy(&cab[44 + 16], "a.txt", 5);
  ArchiveListing c0;
  EXPECT_FALSE(ListBytes(cab, c0));
  EXPECT_EQ(c0.names.size(), 1u);  // names met before the failure stay
  // ZIP end record at the very start of the search window: found.
  std::vector<unsigned char> zip(22 + 65535 + 30, 0);
  zip[0] = 'P';
  zip[1] = 'K';
  size_t eocd = 30;
  zip[eocd] = 0x50, zip[eocd + 1] = 0x4B, zip[eocd + 2] = 5, zip[eocd + 3] = 6;
  zip[eocd + 20] = 0xFF, zip[eocd + 21] = 0xFF;
  ArchiveListing z0;
  EXPECT_TRUE(ListBytes(zip, z0));  // no entries, directory size 0, count 0
  EXPECT_TRUE(z0.names.empty());
  // Only 4 or 5 bytes: never a tar or RAR test.
  std::vector<unsigned char> tiny = {'R', 'a', 'r', '!', 0x1A};
  EXPECT_FALSE(ListBytes(tiny, l, L".rar"));
}

// Headers that make a reader look again and again at the same bytes cost a bounded amount per byte.
TEST(ArchiveReaders, RepeatedScansStayWithinAFixedCostPerByte) {
  // A 7z header of 05 bytes: every byte starts a false file list that walks on to the header's end.
  std::vector<unsigned char> seven(32 + 65536, 0x05);
  const unsigned char sig[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  std::memcpy(seven.data(), sig, 6);
  std::memset(seven.data() + 6, 0, 26);
  Put32(seven, 20, 65536);
  seven[32] = 0x01;
  ArchiveListing l;
  uint64_t before = WorkSteps;
  EXPECT_FALSE(ListBytes(seven, l, L".7z"));
  EXPECT_LE(WorkSteps - before, 32 * seven.size()) << "7z";

  // A long name with a thousand Unicode Path blocks whose CRC does not match it.
  std::string name(32768, 'n'), extra;
  for (int i = 0; i < 1024; ++i) extra += std::string("\x75\x70\x06\x00\x01\0\0\0\0x", 10);
  std::wstring out;
  before = WorkSteps;
  DecodeZipNameInto(reinterpret_cast<const unsigned char*>(name.data()), name.size(),
                    reinterpret_cast<const unsigned char*>(extra.data()), extra.size(), false, out);
  EXPECT_EQ(out.size(), name.size());
  EXPECT_LE(WorkSteps - before, 4 * (name.size() + extra.size())) << "zip name";
}

}  // namespace
