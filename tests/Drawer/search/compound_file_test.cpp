// Compound files built in memory, healthy and crafted, and the Word, Excel and PowerPoint walkers.
#include <gtest/gtest.h>

#include <cstring>

#include "Drawer/search/compound_file.h"
#include "Drawer/search/document_text.h"
#include "common/work_count.h"

namespace {

// The helpers here build whole compound files in memory, from a sector writer up to Word, Excel
// and PowerPoint streams, and the tests hand those bytes to the readers. BuildCfb lays out sectors
// in a fixed order, so a test can work out the offset of a field and overwrite it with Put to make
// a crafted file. Sector n starts at byte 512 * (n + 1), because the header takes the first 512
// bytes. The Office tests wrap their streams with the same builder, and the expected text is
// UTF-8.
const uint32_t kEnd = 0xFFFFFFFE;

// Writes v with its lowest byte first and grows the string with zeros when the field lies past its
// end, so it serves both for appending fields and for patching a finished file. Put(s, 0, 0x1234,
// 2) stores 34 12; bits above the given width are dropped.
void Put(std::string& s, size_t at, uint64_t v, int bytes) {
  if (s.size() < at + bytes) s.resize(at + bytes, '\0');
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Le(uint64_t v, int bytes) {
  std::string s;
  Put(s, 0, v, bytes);
  return s;
}

struct CfbStream {
  std::wstring name;
  std::string data;
};

// 512-byte sectors: FAT in sector 0, then the mini stream, the mini FAT, the big streams, the directory.
std::string BuildCfb(const std::vector<CfbStream>& streams, uint32_t cutoff = 4096) {
  // The header's shifts 9 and 6 state these same sizes as powers of two, so the two places must
  // change together. There is a single FAT sector with 128 entries, so a built file can have at
  // most 128 sectors, the FAT itself included.
  const size_t S = 512, M = 64;
  std::vector<std::string> sectors(1);
  // Entry 0 marks sector 0 as belonging to the FAT. After this, place() pushes one entry for each
  // sector it adds, which keeps fat and sectors the same length.
  std::vector<uint32_t> fat{0xFFFFFFFD};
  // Appends data as a run of neighbouring sectors and returns the first one's number. Each entry
  // names the next sector and the last holds kEnd: 1100 bytes placed at sector 1 take sectors 1 to
  // 3 with the entries 2, 3, kEnd. Empty data takes no sector and gives kEnd.
  auto place = [&](const std::string& data) -> uint32_t {
    if (data.empty()) return kEnd;
    uint32_t first = static_cast<uint32_t>(sectors.size());
    size_t n = (data.size() + S - 1) / S;
    for (size_t k = 0; k < n; ++k) {
      sectors.push_back(data.substr(k * S, S));
      fat.push_back(k + 1 < n ? first + static_cast<uint32_t>(k) + 1 : kEnd);
    }
    return first;
  };
  std::string mini;
  std::string miniFat;
  std::vector<uint32_t> starts;
  for (const CfbStream& s : streams) {
    // A stream of exactly cutoff bytes already counts as big. A cutoff of 0 therefore sends every
    // stream to regular sectors and leaves the mini stream empty.
    if (s.data.size() >= cutoff || s.data.empty()) {
      starts.push_back(kEnd);
      continue;
    }
    uint32_t first = static_cast<uint32_t>(mini.size() / M);
    size_t n = (s.data.size() + M - 1) / M;
    // Mini chains count in 64-byte units inside the mini stream, not in file sectors. A first
    // stream of 100 bytes takes units 0 and 1, with the entries 1 and kEnd.
    for (size_t k = 0; k < n; ++k) miniFat += Le(k + 1 < n ? first + k + 1 : kEnd, 4);
    mini += s.data;
    // Padding to a full unit keeps the next stream's start, mini.size() / M, on a whole number.
    mini.resize((mini.size() + M - 1) / M * M, '\0');
    starts.push_back(first);
  }
  uint32_t miniStart = place(mini);
  uint32_t miniFatStart = place(miniFat);
  for (size_t i = 0; i < streams.size(); ++i) {
    // Streams left at kEnd are the big and the empty ones. Big ones get their sectors only now,
    // after the mini stream and mini FAT, and empty ones stay at kEnd.
    if (starts[i] == kEnd) starts[i] = place(streams[i].data);
  }
  auto entry = [](const std::wstring& name, int type, uint32_t start, uint64_t size) {
    std::string e(128, '\0');
    for (size_t i = 0; i < name.size(); ++i) Put(e, 2 * i, name[i], 2);
    // The stored length is in bytes and includes the terminating zero: "Big" gives 8.
    Put(e, 64, 2 * (name.size() + 1), 2);
    e[66] = static_cast<char>(type);
    // The two sibling links and the child link are all set to none, so a reader can find these
    // streams only by going through the directory entries, not by following the tree.
    Put(e, 68, 0xFFFFFFFF, 4);
    Put(e, 72, 0xFFFFFFFF, 4);
    Put(e, 76, 0xFFFFFFFF, 4);
    Put(e, 116, start, 4);
    Put(e, 120, size, 8);
    return e;
  };
  // The root entry carries the start and size of the mini stream, so it has to be built after the
  // mini stream is placed.
  std::string dir = entry(L"Root Entry", 5, miniStart, mini.size());
  for (size_t i = 0; i < streams.size(); ++i) dir += entry(streams[i].name, 2, starts[i], streams[i].data.size());
  uint32_t dirStart = place(dir);
  std::string header(512, '\0');
  const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(&header[0], sig, 8);
  Put(header, 24, 0x3E, 2);
  Put(header, 26, 3, 2);
  Put(header, 28, 0xFFFE, 2);
  Put(header, 30, 9, 2);
  Put(header, 32, 6, 2);
  Put(header, 44, 1, 4);
  Put(header, 48, dirStart, 4);
  Put(header, 56, cutoff, 4);
  Put(header, 60, miniFatStart, 4);
  Put(header, 64, miniFat.empty() ? 0 : 1, 4);
  Put(header, 68, kEnd, 4);
  // Only the first of the header's 109 FAT slots is used, and it names sector 0; the others are
  // marked free.
  for (int i = 0; i < 109; ++i) Put(header, 76 + 4 * i, i == 0 ? 0 : 0xFFFFFFFF, 4);
  std::string fatSector;
  for (size_t i = 0; i < 128; ++i) fatSector += Le(i < fat.size() ? fat[i] : 0xFFFFFFFF, 4);
  sectors[0] = fatSector;
  std::string file = header;
  // Each sector is taken by value and padded to 512 bytes, since the last one of a chain may be
  // shorter. Without the padding every later sector would sit at the wrong offset.
  for (std::string s : sectors) {
    s.resize(S, '\0');
    file += s;
  }
  return file;
}

CompoundFile Open(const std::string& file) {
  CompoundFile cf;
  cf.Open(reinterpret_cast<const unsigned char*>(file.data()), file.size());
  return cf;
}

TEST(CompoundFile, ReadsMiniAndRegularStreams) {
  // The sizes cover both sides of the 4096 cutoff: 100 bytes go to two mini sectors, 4096 is the
  // first size stored in regular sectors, and 5000 ends partway through its tenth sector.
  std::string small(100, 's'), exact(4096, 'e'), big(5000, 'b');
  std::string file = BuildCfb({{L"Small", small}, {L"Exact", exact}, {L"Big", big}, {L"Empty", ""}});
  CompoundFile cf = Open(file);
  ASSERT_TRUE(cf.ok);
  std::string out;
  ASSERT_TRUE(cf.ReadStream(L"Small", out));
  EXPECT_EQ(out, small);
  ASSERT_TRUE(cf.ReadStream(L"Exact", out));
  EXPECT_EQ(out, exact);
  ASSERT_TRUE(cf.ReadStream(L"Big", out));
  EXPECT_EQ(out, big);
  EXPECT_TRUE(cf.ReadStream(L"Empty", out));
  EXPECT_FALSE(cf.ReadStream(L"small", out));  // names match exactly
  EXPECT_FALSE(cf.ReadStream(L"Root Entry", out));

  // One byte less than the header is refused, and so is a sector shift of 13 below.
  EXPECT_FALSE(Open(file.substr(0, 511)).ok);
  std::string shift13 = file;
  shift13[30] = 13;
  EXPECT_FALSE(Open(shift13).ok);
}

TEST(CompoundFile, RepeatedSectorsCannotMultiplyTheFile) {
  std::string file = BuildCfb({{L"Data", std::string(2000, 'd')}}, 0);
  // Every header FAT entry names sector 0, the count claims 109 of them, and the data chain loops.
  Put(file, 44, 109, 4);
  for (int i = 0; i < 109; ++i) Put(file, 76 + 4 * i, 0, 4);
  // Data fills sectors 1 to 4 and the directory sector 5: the data chain loops back to its start, the
  // directory chain to itself, and the data's size claims 100 MB.
  Put(file, 512 + 4 * 4, 1, 4);
  // The FAT is sector 0, so entry n sits at byte 512 + 4 * n. The directory is sector 5, at byte 6
  // * 512, and the data's entry is its second one, 128 bytes in.
  Put(file, 512 + 4 * 5, 5, 4);
  Put(file, 6 * 512 + 128 + 120, 100000000, 8);
  CompoundFile cf = Open(file);
  ASSERT_TRUE(cf.ok);
  // The file is only 3584 bytes, while 109 FAT sectors would be 55808 bytes. The data may yield at
  // most its four distinct sectors, 2048 bytes, whatever size its entry claims.
  EXPECT_LE(cf.fat.size() * 4, file.size());
  EXPECT_LE(cf.directory.size(), file.size());
  std::string out;
  cf.ReadStream(L"Data", out);
  EXPECT_LE(out.size(), 2048u);

  std::vector<uint32_t> chain;
  // The walk goes 0, 1, 2 and stops when entry 2 leads back to 0. In the second call entry 1 names
  // sector 5, which is outside the three-entry table, so only the start is kept.
  CollectCfbChain(0, {1, 2, 0}, chain);
  EXPECT_EQ(chain, (std::vector<uint32_t>{0, 1, 2}));
  chain.clear();
  CollectCfbChain(1, {0xFFFFFFFE, 5, 0}, chain);
  EXPECT_EQ(chain, (std::vector<uint32_t>{1}));
}

TEST(CompoundFile, MiniStreamKeepsToTheRootSize) {
  std::string file = BuildCfb({{L"A", std::string(100, 'a')}, {L"B", std::string(100, 'b')}});
  Put(file, 4 * 512 + 120, 64, 8);  // the root entry (directory in sector 3) says the mini stream holds 64 bytes
  CompoundFile cf = Open(file);
  ASSERT_TRUE(cf.ok);
  EXPECT_EQ(cf.miniStream.size(), 64u);
  std::string out;
  EXPECT_TRUE(cf.ReadStream(L"A", out));
  // A needs mini sectors 0 and 1, but only the first lies within the 64 bytes, so it reads
  // successfully with shortened data. B starts at mini sector 2, byte 128, beyond the end, and
  // fails.
  EXPECT_EQ(out, std::string(64, 'a'));
  EXPECT_FALSE(cf.ReadStream(L"B", out));
}

TEST(CompoundFile, SegmentReader) {
  const unsigned char a[] = {1, 2}, b[] = {3};
  SegmentReader r;
  r.segments = {{a, 2}, {b, 1}};
  unsigned char got[3];
  // Three bytes from segments of two and one make the read cross the boundary.
  ASSERT_TRUE(SegmentReaderRead(r, got, 3));
  EXPECT_EQ(got[2], 3);
  // Segment 2 is one past the last, and there even a read of zero bytes fails.
  r.segment = 2;
  EXPECT_FALSE(SegmentReaderRead(r, got, 0));
}

// A WordDocument stream of the given size with the FIB's fields that lead to the piece table.
std::string WordStream(size_t size) {
  std::string word(size, '\0');
  Put(word, 0, 0xA5EC, 2);
  Put(word, 10, 0x0200, 2);  // fWhichTblStm: 1Table
  // The FIB's parts are found through their counts: 14 two-byte values from 34 end at 62, then 22
  // four-byte values from 64 end at 152, where the number of offset and size pairs is stored. The
  // pairs start at 154, and pair 33, at 418, locates the CLX that WordFile fills in.
  Put(word, 32, 14, 2);
  Put(word, 34 + 28, 22, 2);
  Put(word, 34 + 28 + 2 + 88, 0x5D, 2);
  return word;
}

// The file of that stream with a table stream holding clx at offset 16.
std::string WordFile(std::string word, const std::string& clx, const wchar_t* tableName = L"1Table") {
  std::string table = std::string(16, 't') + clx;
  Put(word, 34 + 28 + 88 + 268, 16, 4);
  Put(word, 34 + 28 + 88 + 268 + 4, clx.size(), 4);
  return BuildCfb({{L"WordDocument", word}, {tableName, table}});
}

// A WordDocument stream whose FIB points at a CLX with two property blocks and three pieces.
TEST(LegacyOffice, WordPieceTable) {
  std::string word = WordStream(1024);
  std::string ansi = "Caf\xE9 ", wide;
  for (char16_t c : std::u16string(u"\u4e2d\u6587 text")) wide += Le(c, 2);
  word.replace(600, ansi.size(), ansi);
  word.replace(700, wide.size(), wide);
  std::string clx = "\x01" + Le(2, 2) + "ab" + "\x01" + Le(1, 2) + "c";
  std::string plc = Le(0, 4) + Le(5, 4) + Le(5, 4) + Le(12, 4);   // pieces: 5 chars, 0 chars, 7 chars
  // With bit 0x40000000 set, the text has one byte per character and the stored offset is doubled,
  // so 1200 means byte 600. Without it, 700 is the real byte offset of UTF-16 text.
  std::string pcd = Le(0, 2) + Le(0x40000000u | 1200, 4) + Le(0, 2) + Le(0, 2) + Le(0x40000000u | 1200, 4) +
                    Le(0, 2) + Le(0, 2) + Le(700, 4) + Le(0, 2);
  std::string pieceTable = plc + pcd;
  clx += "\x02" + Le(pieceTable.size(), 4) + pieceTable;
  std::string file = WordFile(word, clx);
  std::string out;
  ASSERT_TRUE(ExtractDocText(reinterpret_cast<const unsigned char*>(file.data()), file.size(), out));
  EXPECT_EQ(out, "Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 text");

  // The FIB still asks for 1Table, so a file that holds only 0Table gives no text.
  std::string wrongTable = WordFile(word, clx, L"0Table");
  EXPECT_FALSE(ExtractDocText(reinterpret_cast<const unsigned char*>(wrongTable.data()), wrongTable.size(), out));
}

TEST(LegacyOffice, OverlappingPiecesReadNoMoreThanTheStreamHolds) {
  // A thousand pieces, each most of a 32 KiB stream: together they would read it a thousand times.
  const size_t size = 32768, pieces = 1000;
  std::string word = WordStream(size);
  for (size_t at = 1024; at < size; ++at) word[at] = static_cast<char>('a' + at % 26);
  std::string plc, pcd;
  // Each piece claims 30000 characters, all from byte 1024 (2048 / 2), so together they claim 30
  // million. The output must stop after one piece, because a second would take the total past the
  // 32768 bytes of the stream.
  for (size_t i = 0; i <= pieces; ++i) plc += Le(i * 30000, 4);
  for (size_t i = 0; i < pieces; ++i) pcd += Le(0, 2) + Le(0x40000000u | 2048, 4) + Le(0, 2);
  std::string file = WordFile(word, "\x02" + Le(plc.size() + pcd.size(), 4) + plc + pcd);
  std::string out;
  // WorkSteps is a running counter shared by the program, so only its growth across the call is
  // checked.
  const uint64_t before = WorkSteps;
  ASSERT_TRUE(ExtractDocText(reinterpret_cast<const unsigned char*>(file.data()), file.size(), out));
  EXPECT_LE(WorkSteps - before, file.size() / 2);
  EXPECT_EQ(out.size(), 30000u);
}

std::string Biff(uint16_t type, const std::string& data) { return Le(type, 2) + Le(data.size(), 2) + data; }

TEST(LegacyOffice, ExcelSharedStrings) {
  // "split" starts with 1-byte characters and goes on in the next record with 2-byte ones;
  // "rich" carries two formatting runs and is followed by "tail".
  std::string sst = Le(3, 4) + Le(3, 4);
  // Flag 0x08 announces a run count before the characters and four bytes per run after them. The
  // eight R bytes must be skipped, or "tail" would be read from the wrong place.
  sst += Le(4, 2) + "\x08" + Le(2, 2) + "rich" + std::string(8, 'R');
  // The explicit length keeps the zero flag byte; as a plain literal it would be an empty string.
  sst += Le(4, 2) + std::string("\x00", 1) + "tail";
  sst += Le(6, 2) + std::string("\x00", 1) + "spl";
  // The continuing record opens with its own flag byte, here 1 for two-byte characters. It is not
  // part of the text, and the count of 6 runs across both records: "spl" and then three more.
  std::string more = "\x01" + Le('i', 2) + Le(0x00E9, 2) + Le('t', 2);
  std::string book = Biff(0x0809, std::string(16, '\0')) + Biff(0x0203, std::string(14, '\0')) + Biff(0x00FC, sst) +
                     Biff(0x003C, more) + Biff(0x000A, "");
  std::string file = BuildCfb({{L"Workbook", book}});
  std::string out;
  ASSERT_TRUE(ExtractXlsText(reinterpret_cast<const unsigned char*>(file.data()), file.size(), out));
  EXPECT_EQ(out, "rich tail spli\xC3\xA9t ");

  std::string noSst = BuildCfb({{L"Book", Biff(0x0809, std::string(16, '\0'))}});
  EXPECT_FALSE(ExtractXlsText(reinterpret_cast<const unsigned char*>(noSst.data()), noSst.size(), out));
}

std::string PptRecord(uint16_t verInst, uint16_t type, const std::string& data) {
  return Le(verInst, 2) + Le(type, 2) + Le(data.size(), 4) + data;
}

TEST(LegacyOffice, PowerPointAtomsDownToTheDepthLimit) {
  std::string inner = PptRecord(0, 4008, "lost");
  // Containers are wrapped from the inside out, so L1 ends up in the outermost one. L10 lies ten
  // containers deep and is still read; L11 and "lost" share the eleventh and are left out.
  for (int d = 11; d >= 1; --d) {
    inner = PptRecord(0x000F, 1000, PptRecord(0, 4008, "L" + std::to_string(d)) + inner);
  }
  std::string wide;
  for (char16_t c : std::u16string(u"Titel \u00fc")) wide += Le(c, 2);
  std::string stream = PptRecord(0, 4000, wide) + PptRecord(0, 4001, "skipped") + inner;
  std::string out;
  ExtractPptText(reinterpret_cast<const unsigned char*>(stream.data()), stream.size(), 0, out);
  EXPECT_EQ(out, "Titel \xC3\xBC L1 L2 L3 L4 L5 L6 L7 L8 L9 L10 ");
  std::string file = BuildCfb({{L"PowerPoint Document", stream}});
  out.clear();
  EXPECT_TRUE(ExtractPptFileText(reinterpret_cast<const unsigned char*>(file.data()), file.size(), out));
}

}  // namespace
