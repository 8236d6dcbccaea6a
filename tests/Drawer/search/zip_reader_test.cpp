// The ZIP member reader on archives built in memory, healthy and damaged.
#include <gtest/gtest.h>

#include "Drawer/search/zip_reader.h"
#include "Drawer/search/archive_file.h"
#include "common/work_count.h"
#include "tests/Drawer/search/zip_builder.h"

namespace {

// Numbered lines cut to exactly n bytes, so the last may end midway. The running number makes each
// stretch differ, and a block lost or put in the wrong place shows up in a comparison.
std::string Text(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i) + " of the member\n";
  s.resize(n);
  return s;
}

// Covers lookup and reading on a healthy archive, first through the ZipArchive functions, then
// through ZipReader. Two names differ only in case, and the trailing slash of "Dir/" marks a
// folder.
TEST(ZipReader, ReadsStoredAndDeflatedMembersByNameIgnoringCase) {
  std::string big = Text(200000);
  std::string zip = BuildZip({{"Dir/", "", false},
                              {"Dir/Stored.TXT", "stored text", false},
                              {"dir/deflated.xml", big, true},
                              {"DIR/STORED.txt", "second of the same name", false},
                              {"empty", "", true}});
  ZipArchive a;
  ASSERT_TRUE(ZipOpenMemory(a, zip.data(), zip.size()));
  ASSERT_EQ(ZipCount(a), 5u);
  EXPECT_TRUE(ZipStat(a, 0)->folder);
  EXPECT_FALSE(ZipStat(a, 1)->folder);
  EXPECT_EQ(ZipStat(a, 2)->size, big.size());
  // Five members have indexes 0 to 4, so 5 is the first one out of range.
  EXPECT_EQ(ZipStat(a, 5), nullptr);
  EXPECT_EQ(ZipLocate(a, "dir/stored.txt", 14), 1);  // first hit wins
  // The whole name must match: 13 characters are only a prefix of the 14-character name.
  EXPECT_EQ(ZipLocate(a, "dir/stored.tx", 13), -1);
  std::string out;
  ASSERT_TRUE(ZipExtract(a, 1, 100, out));
  EXPECT_EQ(out, "stored text");
  ZipEntryBytes d = ReadZipEntry(a, "DIR/DEFLATED.XML", big.size());
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.bytes, big);
  // A limit of 0 still admits an empty member.
  ASSERT_TRUE(ZipExtract(a, 4, 0, out));
  EXPECT_EQ(out, "");
  ZipEnd(a);
  EXPECT_EQ(ZipCount(a), 0u);

  ZipReader r;
  r.bytes.assign(zip.begin(), zip.end());
  ASSERT_TRUE(r.Open());
  std::string kept = "kept";
  // The limit is one byte below the true size. A refused read must leave the caller's string as it
  // was.
  EXPECT_FALSE(r.ReadEntry("dir/deflated.xml", big.size() - 1, kept));  // over the limit
  EXPECT_EQ(kept, "kept");
  EXPECT_FALSE(r.ReadEntry("missing", 100, kept));
  // The limit is inclusive: "stored text" is exactly 11 bytes.
  EXPECT_TRUE(r.ReadEntry("Dir/Stored.TXT", 11, kept));
  EXPECT_EQ(kept, "stored text");
}

// In each case the directory itself is sound, so the archive opens and the damage must be caught
// when the member is extracted. The last three values of a member are its flags, declared size (-1
// for the true one) and the CRC bits to flip.
TEST(ZipReader, RefusesDamagedMembers) {
  std::string body = Text(5000);
  struct Case {
    const char* what;
    ZipMember member;
  } cases[] = {
      {"bad CRC", {"a.txt", body, true, 0, -1, 1}},
      {"stored, bad CRC", {"a.txt", body, false, 0, -1, 0x100}},
      {"understated size", {"a.txt", body, true, 0, 4999, 0}},
      {"overstated size", {"a.txt", body, true, 0, 5001, 0}},
      {"stored size differs", {"a.txt", body, false, 0, 4000, 0}},
      {"encrypted", {"a.txt", body, true, 1, -1, 0}},
      {"declared size past any deflate ratio", {"a.txt", body, true, 0, 0x7FFFFFFF, 0}},
  };
  for (const Case& c : cases) {
    std::string zip = BuildZip({c.member});
    ZipArchive a;
    ASSERT_TRUE(ZipOpenMemory(a, zip.data(), zip.size())) << c.what;
    std::string out = "untouched";
    // The limit is set above every declared size, so it can't be the reason for the refusal.
    EXPECT_FALSE(ZipExtract(a, 0, 0xFFFFFFFF, out)) << c.what;
    EXPECT_EQ(out, "untouched") << c.what;
  }
}

TEST(ZipReader, RefusesBrokenContainers) {
  std::string good = BuildZip({{"a.txt", "alpha", true}, {"b.txt", "beta", true}});
  ZipArchive a;
  // The end record gives the shortened length, so it agrees with the bytes present, but the second
  // entry now lacks the last 3 bytes of its name.
  std::string cut = BuildZip({{"a.txt", "alpha", true}, {"b.txt", "beta", true}}, 3);
  EXPECT_FALSE(ZipOpenMemory(a, cut.data(), cut.size()));  // truncated directory
  // An end record alone takes 22 bytes, so 21 can't hold an archive.
  EXPECT_FALSE(ZipOpenMemory(a, good.data(), 21));
  EXPECT_FALSE(ZipOpenMemory(a, "PK\3\4 not an archive at all", 26));

  // A local header that is not where the directory says.
  std::string moved = good;
  // Spoils the signature of the first local header only. The directory is intact, so opening
  // succeeds, a.txt fails and b.txt still reads.
  moved[0] = 'X';
  ASSERT_TRUE(ZipOpenMemory(a, moved.data(), moved.size()));
  std::string out;
  EXPECT_FALSE(ZipExtract(a, 0, 100, out));
  EXPECT_TRUE(ZipExtract(a, 1, 100, out));
  EXPECT_EQ(out, "beta");

  // Packed data cut short.
  std::string shortData = BuildZip({{"a.txt", Text(3000), true}});
  ZipArchive b;
  ASSERT_TRUE(ZipOpenMemory(b, shortData.data(), shortData.size()));
  // Keeps the first 60 bytes, which are the 30-byte local header, the 5-byte name and 25 packed
  // bytes. The zeros also wipe the directory and end record, so opening already fails.
  std::string chopped = shortData.substr(0, 60) + std::string(shortData.size() - 60, '\0');
  ZipArchive c;
  ASSERT_FALSE(ZipOpenMemory(c, chopped.data(), chopped.size()));
}

TEST(ZipReader, ReadsThroughAPositionedSource) {
  std::string body = Text(300000);
  std::string zip = BuildZip({{"x.log", body, true}});
  MemorySource src(zip.data(), zip.size());
  ZipArchive a;
  ASSERT_TRUE(ZipOpenSource(a, &src, zip.size()));
  std::string out;
  ASSERT_TRUE(ZipExtract(a, 0, body.size(), out));
  EXPECT_EQ(out, body);
}


// A one-member archive whose directory names that member's data n times over, under one name.
std::string SharedDataZip(const ZipMember& member, size_t n) {
  std::string one = BuildZip({member});
  // BuildZip writes no archive comment, so the end record is exactly the last 22 bytes. Its field
  // at offset 16 holds where the directory starts.
  const size_t endAt = one.size() - 22;
  const size_t dirAt = ReadU32At(reinterpret_cast<const unsigned char*>(one.data()), endAt + 16);
  std::string entry = one.substr(dirAt, endAt - dirAt), dir;
  // Each copy keeps the same local header offset, so all n entries lead to the same packed bytes.
  for (size_t i = 0; i < n; ++i) dir += entry;
  std::string end = "PK\5\6";
  PutLe(end, 0, 4);
  PutLe(end, n, 2);
  PutLe(end, n, 2);
  PutLe(end, dir.size(), 4);
  PutLe(end, dirAt, 4);
  PutLe(end, 0, 2);
  return one.substr(0, dirAt) + dir + end;
}

TEST(ZipReader, MembersSharingTheirDataCostNoMoreThanTheArchiveCouldHold) {
  // 1 MiB of blanks packs into about a kilobyte; 200 directory entries all point at it.
  std::string zip = SharedDataZip({"xl/worksheets/sheet1.xml", std::string(1 << 20, ' '), true}, 200);
  ZipArchive a;
  ASSERT_TRUE(ZipOpenMemory(a, zip.data(), zip.size()));
  ASSERT_EQ(ZipCount(a), 200u);
  // WorkSteps keeps running across tests, so only the difference counts.
  const uint64_t before = WorkSteps;
  size_t read = 0;
  std::string out;
  // With no limit from the caller, a refusal has to come from the archive's own allowance.
  for (size_t i = 0; i < ZipCount(a); ++i) read += ZipExtract(a, i, UINT64_MAX, out) ? 1 : 0;
  const uint64_t spent = WorkSteps - before;
  // The first members come out whole; what all of them give out stays within what deflate could
  // have packed into the archive's size.
  EXPECT_GE(read, 1u);
  EXPECT_LT(read, 200u);
  // Deflate expands at most about 1032 to 1. The archive is about 15 KB, mostly 200 entries of 70
  // bytes, so roughly 15 members of 1 MiB may come out, the last term allowing one extra.
  EXPECT_LE(static_cast<uint64_t>(read) << 20, 1032 * zip.size() + (1u << 20));
  // The work is bound to the archive's size too, so refused members must cost little.
  EXPECT_LE(spent, 160 * zip.size() + (1u << 18));

  // Reopened, the archive may be read again.
  ASSERT_TRUE(ZipOpenMemory(a, zip.data(), zip.size()));
  EXPECT_TRUE(ZipExtract(a, 0, UINT64_MAX, out));
  EXPECT_EQ(out.size(), 1u << 20);
}

}  // namespace
