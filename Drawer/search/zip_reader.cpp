/*
 * Opens a ZIP archive from a byte source or from memory, loads its central directory into a list
 * of entries, and gives out members by index or by name. A successful open comes first: it fills
 * the list that counting, lookup and extraction rely on, while a failed one leaves the archive
 * reset. Extraction goes from the entry to its local header, then to the data, and checks the CRC
 * when the whole member was produced. The extractions of one open archive draw on a shared output
 * budget.
 */
#include "Drawer/search/zip_reader.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>

#include "Drawer/search/archive_file.h"
#include "Drawer/search/work_stop.h"
#include "Drawer/search/zip_directory.h"
#include "common/work_count.h"

namespace {

const uint64_t kDirectoryMax = 0x4000000;  // 64 MiB of central directory
const size_t kChunk = 65536;
// Deflate cannot grow data more than about 1032 times, and members do not share their data: all
// extractions of one archive give out no more than that many times its size (members whose headers
// point at the same data would otherwise cost work the archive's size does not bound).
const uint64_t kOutPerByte = 1032;
const uint64_t kOutBase = 1u << 20;

// Output bytes still allowed. An archive of 1,000 bytes may give out 1,032,000 + 1,048,576 =
// 2,080,576 in total. The division tests for overflow before multiplying; a size too large for it
// gets the maximum instead.
uint64_t OutLeft(const ZipArchive& zip) {
  const uint64_t allowed = zip.size > (UINT64_MAX - kOutBase) / kOutPerByte ? UINT64_MAX : zip.size * kOutPerByte + kOutBase;
  return zip.produced < allowed ? allowed - zip.produced : 0;
}

// The ZIP64 extra field replaces each saturated value, in the order size, compressed size, offset.
void ApplyZip64Extra(const unsigned char* extra, size_t length, ZipEntryStat& e, bool bigSize, bool bigPacked,
                     bool bigOffset) {
  size_t pos = 0;
  // pos never passes length, because len is checked against the remainder before each advance, so
  // the subtraction cannot wrap.
  while (length - pos >= 4) {
    uint16_t id = ReadU16At(extra, pos);
    size_t len = ReadU16At(extra, pos + 2);
    if (len > length - pos - 4) return;
    if (id == 0x0001) {
      const unsigned char* f = extra + pos + 4;
      size_t at = 0;
      // Only saturated values are stored, without gaps: if size and offset are saturated but the
      // compressed size is not, the offset is read at byte 8, not 16.
      if (bigSize && len - at >= 8) e.size = ReadU64At(f, at), at += 8;
      if (bigPacked && len - at >= 8) e.compressedSize = ReadU64At(f, at), at += 8;
      if (bigOffset && len - at >= 8) e.localOffset = ReadU64At(f, at);
      return;
    }
    pos += 4 + len;
  }
}

// Succeeds only when exactly the declared number of entries was read. A failure may leave some
// entries in the list, which ZipOpenSource then clears.
bool ReadDirectory(ZipArchive& zip) {
  ZipDirectoryLocation loc;
  if (!FindZipDirectory(*zip.source, zip.size, loc)) return false;
  // The size is compared with the room after the offset, since adding two declared 64-bit values
  // could overflow. The cap also bounds the allocation below.
  if (loc.size > kDirectoryMax || loc.offset > zip.size || loc.size > zip.size - loc.offset) return false;
  if (loc.size == 0) return loc.count == 0;
  std::vector<unsigned char> dir(static_cast<size_t>(loc.size));
  if (!zip.source->ReadAt(loc.offset, dir.data(), dir.size())) return false;
  const size_t n = dir.size();
  size_t pos = 0;
  // Every header takes at least 46 bytes, so the directory's size bounds the walk.
  while (zip.entries.size() < loc.count && n - pos >= 46) {
    CountWork(1);
    const unsigned char* h = &dir[pos];
    if (!HasZipSignature(h, 0x01, 0x02)) return false;
    size_t nameLen = ReadU16At(h, 28);
    size_t extraLen = ReadU16At(h, 30);
    size_t next = pos + 46 + nameLen + extraLen + ReadU16At(h, 32);
    // next spans the name, extra field and comment, so past this test the variable-length reads
    // below stay inside dir.
    if (next > n) return false;
    ZipEntryStat e;
    e.name.assign(reinterpret_cast<const char*>(h + 46), nameLen);
    e.encrypted = (ReadU16At(h, 8) & 0x0001) != 0;
    e.method = ReadU16At(h, 10);
    e.crc = ReadU32At(h, 16);
    e.compressedSize = ReadU32At(h, 20);
    e.size = ReadU32At(h, 24);
    e.localOffset = ReadU32At(h, 42);
    e.folder = nameLen > 0 && (e.name.back() == '/' || e.name.back() == '\\');
    // The three flags are evaluated from the 32-bit fields before the call, so replacing one value
    // does not disturb the test of another.
    ApplyZip64Extra(h + 46 + nameLen, extraLen, e, e.size == 0xFFFFFFFFu, e.compressedSize == 0xFFFFFFFFu,
                    e.localOffset == 0xFFFFFFFFu);
    zip.entries.push_back(std::move(e));
    pos = next;
  }
  return zip.entries.size() == loc.count;
}

// Where the member's data starts, after its local header; false when the header is not there.
bool DataStart(ZipArchive& zip, const ZipEntryStat& e, uint64_t& start) {
  unsigned char local[30];
  if (e.localOffset > zip.size || zip.size - e.localOffset < sizeof local) return false;
  if (!zip.source->ReadAt(e.localOffset, local, sizeof local) || !HasZipSignature(local, 0x03, 0x04)) return false;
  // The local header's own name and extra lengths count here, as they can differ from the
  // directory's. With lengths 5 and 0 the data starts 35 bytes after the header.
  start = e.localOffset + 30 + ReadU16At(local, 26) + ReadU16At(local, 28);
  return start <= zip.size && e.compressedSize <= zip.size - start;
}

// Raw inflate of packed bytes at start into out, which must come out exactly full; with prefix set,
// filling out ends the inflate early.
bool Inflate(ZipArchive& zip, uint64_t start, uint64_t packed, bool prefix, std::string& out) {
  z_stream z;
  std::memset(&z, 0, sizeof z);
  // Negative window bits select raw deflate, without a zlib header or checksum, which is how ZIP
  // stores it.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  std::vector<unsigned char> in(kChunk);
  uint64_t fed = 0;
  size_t produced = 0;
  const size_t want = out.size();
  unsigned char spare = 0;  // any byte landing here is more than declared
  bool ok = false;
  for (;;) {
    if (WorkStopped()) break;
    if (z.avail_in == 0 && fed < packed) {
      size_t take = packed - fed < kChunk ? static_cast<size_t>(packed - fed) : kChunk;
      if (!zip.source->ReadAt(start + fed, in.data(), take)) break;
      fed += take;
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(take);
    }
    bool past = produced == want;
    // A prefix of zero bytes succeeds here at once, before any inflating.
    if (past && prefix) {
      ok = true;
      break;
    }
    // The output is full but the stream has not reported its end. One spare byte of room lets
    // inflate reach the end marker, and a byte written there fails the member.
    if (past) {
      z.next_out = &spare;
      z.avail_out = 1;
    } else {
      size_t left = want - produced;
      z.next_out = reinterpret_cast<Bytef*>(&out[produced]);
      // Capped at 1 GiB a turn, because avail_out is narrower than size_t on 64-bit builds.
      z.avail_out = static_cast<uInt>(left > 0x40000000u ? 0x40000000u : left);
    }
    uInt room = z.avail_out;
    uInt input = z.avail_in;
    int rc = inflate(&z, Z_NO_FLUSH);
    size_t got = room - z.avail_out;
    CountWork(1 + got / 8);
    if (past && got > 0) break;
    produced += got;
    if (rc == Z_STREAM_END) {
      ok = produced == want;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    // Z_BUF_ERROR alone is not fatal, as more input may follow. A truncated stream ends here:
    // nothing consumed, nothing produced and no packed bytes left to feed.
    if (got == 0 && z.avail_in == input && !(z.avail_in == 0 && fed < packed)) break;  // no progress left
  }
  inflateEnd(&z);
  return ok;
}

}  // namespace

bool ZipOpenSource(ZipArchive& zip, ReadSource* source, uint64_t size) {
  ZipEnd(zip);
  if (!source) return false;
  zip.source = source;
  zip.size = size;
  zip.open = ReadDirectory(zip);
  if (!zip.open) ZipEnd(zip);
  return zip.open;
}

bool ZipOpenMemory(ZipArchive& zip, const void* bytes, size_t count) {
  ZipEnd(zip);
  zip.memory = MemorySource(bytes, count);
  // source now points into zip itself, so the ZipArchive must stay at its address while open.
  return ZipOpenSource(zip, &zip.memory, count);
}

size_t ZipCount(const ZipArchive& zip) { return zip.open ? zip.entries.size() : 0; }

const ZipEntryStat* ZipStat(const ZipArchive& zip, size_t index) {
  return zip.open && index < zip.entries.size() ? &zip.entries[index] : nullptr;
}

// Compares names ignoring the case of A-Z only; other bytes must be equal. With duplicate names
// the lowest index wins, and -1 means not found or not open.
long long ZipLocate(const ZipArchive& zip, const char* name, size_t length) {
  if (!zip.open) return -1;
  for (size_t i = 0; i < zip.entries.size(); ++i) {
    const std::string& n = zip.entries[i].name;
    if (n.size() != length) continue;
    size_t k = 0;
    while (k < length) {
      unsigned char a = static_cast<unsigned char>(n[k]), b = static_cast<unsigned char>(name[k]);
      if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
      if (a != b) break;
      ++k;
    }
    if (k == length) return static_cast<long long>(i);
  }
  return -1;
}

namespace {

// The member's first min(size, prefix) bytes; the CRC is checked when the whole member came out.
bool ExtractMember(ZipArchive& zip, size_t index, uint64_t cap, uint64_t prefix, std::string& out) {
  const ZipEntryStat* e = ZipStat(zip, index);
  if (!e || e->encrypted || e->size > cap || (e->method != 0 && e->method != 8)) return false;
  uint64_t start = 0;
  if (!DataStart(zip, *e, start)) return false;
  // Deflate cannot grow data more than about 1032 times: a larger declared size is a lie.
  if (e->method == 8 && e->size / 1032 > e->compressedSize + 1) return false;
  if (e->method == 0 && e->compressedSize != e->size) return false;
  uint64_t want = e->size < prefix ? e->size : prefix;
  if (want > SIZE_MAX / 2 || want > OutLeft(zip)) return false;
  // Charged before the data is read, so a failed extraction uses up budget too. A prefix is
  // charged only for its own length.
  zip.produced += want;
  // A prefix at least as long as the member yields all of it: 4,096 bytes asked of a 100-byte
  // member still get the CRC check.
  bool whole = want == e->size;
  std::string data;
  data.resize(static_cast<size_t>(want));
  if (e->method == 0) {
    if (!data.empty() && !zip.source->ReadAt(start, data.data(), data.size())) return false;
    CountWork(1 + data.size() / 8);
  } else if (!Inflate(zip, start, e->compressedSize, !whole, data)) {
    return false;
  }
  if (whole) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const Bytef* p = reinterpret_cast<const Bytef*>(data.data());
    for (size_t left = data.size(); left > 0;) {
      uInt n = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
      crc = crc32(crc, p, n);
      p += n;
      left -= n;
    }
    if (crc != e->crc) return false;
  }
  // out is touched only here, so a failed extraction leaves the caller's string as it was.
  out.swap(data);
  return true;
}

}  // namespace

bool ZipExtract(ZipArchive& zip, size_t index, uint64_t cap, std::string& out) {
  return ExtractMember(zip, index, cap, UINT64_MAX, out);
}

// maxBytes shortens the output, whereas the cap of ZipExtract refuses a larger member outright.
bool ZipExtractPrefix(ZipArchive& zip, size_t index, uint64_t maxBytes, std::string& out) {
  return ExtractMember(zip, index, UINT64_MAX, maxBytes, out);
}

// Forgets the source without freeing it and restores the full output budget. memory is left alone,
// so ZipOpenMemory can set it before ZipOpenSource calls this.
void ZipEnd(ZipArchive& zip) {
  zip.entries.clear();
  zip.entries.shrink_to_fit();
  zip.source = nullptr;
  zip.size = 0;
  zip.open = false;
  zip.produced = 0;
}

ZipReader::~ZipReader() {
  if (open) ZipEnd(zip);
}

bool ZipReader::Open() {
  open = ZipOpenMemory(zip, bytes.data(), bytes.size());
  return open;
}

bool ZipReader::ReadEntry(const std::string& name, uint64_t limit, std::string& out) {
  if (!open) return false;
  long long i = ZipLocate(zip, name.data(), name.size());
  // The -1 of a missing name is tested before the cast to an unsigned index.
  return i >= 0 && ZipExtract(zip, static_cast<size_t>(i), limit, out);
}

ZipEntryBytes ReadZipEntry(ZipArchive& zip, const std::string& name, uint64_t limit) {
  ZipEntryBytes r;
  // A closed archive needs no test of its own, since ZipLocate returns -1 for it.
  long long i = ZipLocate(zip, name.data(), name.size());
  r.ok = i >= 0 && ZipExtract(zip, static_cast<size_t>(i), limit, r.bytes);
  return r;
}
