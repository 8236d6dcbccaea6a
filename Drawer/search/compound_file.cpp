/*
 * Pulls plain UTF-8 text out of old binary Word, Excel and PowerPoint documents. Each Extract
 * function opens a CompoundFile over the caller's bytes, copies the streams it needs with
 * ReadStream, and walks their records. Open must come first: it loads the sector tables, the
 * directory and the mini stream that ReadStream depends on, and sets ok last. The extractors
 * append to out and report whether it is non-empty, so it should be passed in empty.
 */
#include "Drawer/search/compound_file.h"

#include <cstring>

#include "Drawer/search/document_text.h"
#include "common/work_count.h"
#include "common/utf.h"

namespace {

const uint32_t kFirstMarker = 0xFFFFFFFAu;  // FFFFFFFA..FFFFFFFF end every chain
// Limits on the counts a header may declare; Open refuses a file that exceeds them before it
// builds a list from them.
const uint32_t kFatSectorsMax = 0x100000;
const uint32_t kDifatSectorsMax = 0x10000;
const uint64_t kStreamMax = 536870912;      // 512 MiB

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The header takes the place of one sector, so sector n begins at (n + 1) * sectorSize. With
// 512-byte sectors, sector 0 covers bytes 512 to 1023 and needs a file of at least 1024 bytes. The
// product is taken in 64 bits, so a large n cannot wrap.
bool SectorInFile(const CompoundFile& cf, uint32_t n) {
  uint64_t at = (static_cast<uint64_t>(n) + 1) * cf.sectorSize;
  return at <= cf.size && cf.size - at >= cf.sectorSize;
}

// Converted once and kept for the life of the process, so the returned pointer stays valid.
// ExtractXlsText indexes it by byte value, which relies on the conversion giving one wide unit per
// byte, zero included.
const wchar_t* Cp1252Table() {
  static const std::wstring table = [] {
    char all[256];
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    return Cp1252ToWide(all, 256);
  }();
  return table.c_str();
}

void AppendCp1252(const unsigned char* p, size_t n, std::string& out) {
  out += CodePageToUtf8(reinterpret_cast<const char*>(p), n, 1252);
}

// UTF-16LE straight to UTF-8 (as WideToUtf8 does: pairs joined, lone halves U+FFFD).
void AppendUtf16Le(const unsigned char* p, size_t units, std::string& out) {
  out.reserve(out.size() + units + units / 2);
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = p[2 * i] | (p[2 * i + 1] << 8);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A high half needs a following unit before it can be joined. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600, and the extra ++i steps over the low half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
      uint32_t low = p[2 * i + 2] | (p[2 * i + 3] << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), out);
        ++i;
        continue;
      }
    }
    AppendUtf8(c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c, out);
  }
}

}  // namespace

void CollectCfbChain(uint32_t first, const std::vector<uint32_t>& table, std::vector<uint32_t>& out) {
  std::vector<bool> seen(table.size());
  uint32_t n = first;
  for (size_t steps = 0; steps <= table.size(); ++steps) {
    CountWork(1);
    // The range test comes before seen[n] and table[n] are indexed. A chain that loops back ends
    // here, so no sector is collected twice and out gains at most table.size() numbers.
    if (n >= kFirstMarker || n >= table.size() || seen[n]) return;
    seen[n] = true;
    out.push_back(n);
    n = table[n];
  }
}

bool CompoundFile::ReadU32At(uint64_t offset, uint32_t& value) const {
  if (offset > size || size - offset < 4) return false;
  value = U32(data + offset);
  return true;
}

void CompoundFile::ReadChain(uint32_t first, uint64_t wanted, const std::vector<uint32_t>& table, uint64_t sector,
                             std::string& out) const {
  std::vector<uint32_t> chain;
  CollectCfbChain(first, table, chain);
  uint64_t total = static_cast<uint64_t>(chain.size()) * sector;
  uint64_t length = wanted == 0 || wanted > total ? total : wanted;
  out.clear();
  // The declared length comes from the file and may be far too big, so the reservation is held to
  // the file's own size.
  out.reserve(static_cast<size_t>(length < size ? length : size));
  for (uint32_t s : chain) {
    // A sector outside the file ends the copy, leaving the bytes gathered so far; the caller gets
    // a short stream, not an error.
    if (out.size() >= length || !SectorInFile(*this, s)) break;
    // The last sector is cut to the length: 700 bytes in 512-byte sectors are taken as 512 and
    // then 188.
    uint64_t take = length - out.size() < sector ? length - out.size() : sector;
    out.append(reinterpret_cast<const char*>(data + (static_cast<uint64_t>(s) + 1) * sector), static_cast<size_t>(take));
  }
}

void CompoundFile::Open(const unsigned char* bytes, uint64_t length) {
  // ok stays false through every early return below, and ReadStream refuses to work until it is
  // true.
  ok = false;
  data = bytes;
  size = length;
  static const unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  if (!bytes || length < 512 || std::memcmp(bytes, kSig, 8) != 0) return;
  // An offset past the end reads as 0, so a caller that must tell the two apart checks the sector
  // with SectorInFile first.
  auto at = [this](uint64_t offset) {
    uint32_t value = 0;
    ReadU32At(offset, value);
    return value;
  };
  uint16_t shift = U16(bytes + 30), miniShift = U16(bytes + 32);
  uint32_t fatCount = at(44), firstDir = at(48), firstMiniFat = at(60);
  uint32_t miniFatCount = at(64), firstDifat = at(68), difatCount = at(72);
  // The shifts are limited before they are used: sectors run from 128 to 4096 bytes and mini
  // sectors from 4 to 64.
  if (shift < 7 || shift > 12 || miniShift < 2 || miniShift > 6) return;
  if (fatCount > kFatSectorsMax || miniFatCount > kFatSectorsMax || difatCount > kDifatSectorsMax) return;
  sectorSize = uint64_t(1) << shift;
  miniSectorSize = uint64_t(1) << miniShift;
  miniStreamCutoff = at(56);

  // The FAT can have no more sectors than the header declares, nor than the file holds.
  uint64_t listMax = size / sectorSize;
  if (fatCount < listMax) listMax = fatCount;
  std::vector<uint32_t> fatSectors;
  // The header itself holds the first 109 FAT sector numbers, from byte 76 up to byte 512. Marker
  // values are unused slots and are passed over.
  for (int i = 0; i < 109 && fatSectors.size() < listMax; ++i) {
    uint32_t s = at(76 + 4 * i);
    if (s < kFirstMarker) fatSectors.push_back(s);
  }
  if (difatCount > 0) {
    std::vector<bool> seen;
    uint32_t d = firstDifat;
    // Each DIFAT sector is a list of FAT sector numbers whose last slot links to the next such
    // sector. A 512-byte sector has 128 slots: 127 numbers and one link.
    const size_t perSector = static_cast<size_t>(sectorSize / 4);
    for (uint32_t k = 0; k < difatCount + 2 && fatSectors.size() < listMax; ++k) {
      if (d >= kFirstMarker || !SectorInFile(*this, d)) break;
      // Grown only after d is known to lie in the file, which bounds the size of this vector. The
      // flag then stops a list that links back to itself.
      if (seen.size() <= d) seen.resize(static_cast<size_t>(d) + 1);
      if (seen[d]) break;
      seen[d] = true;
      const uint64_t base = (static_cast<uint64_t>(d) + 1) * sectorSize;
      for (size_t e = 0; e + 1 < perSector && fatSectors.size() < listMax; ++e) {
        uint32_t s = at(base + 4 * e);
        if (s < kFirstMarker) fatSectors.push_back(s);
      }
      d = at(base + 4 * (perSector - 1));
    }
  }
  fat.clear();
  fat.reserve(fatSectors.size() * static_cast<size_t>(sectorSize / 4));
  for (uint32_t s : fatSectors) {
    // A missing FAT sector fails the whole file: later entries would move down by a sector's worth
    // and every chain through them would be wrong.
    if (!SectorInFile(*this, s)) return;
    const uint64_t base = (static_cast<uint64_t>(s) + 1) * sectorSize;
    for (uint64_t e = 0; e < sectorSize / 4; ++e) fat.push_back(at(base + 4 * e));
  }
  if (fat.empty()) return;

  std::vector<uint32_t> chain;
  CollectCfbChain(firstDir, fat, chain);
  directory.clear();
  for (uint32_t s : chain) {
    // The directory may not outgrow the file; a damaged chain is cut here and the entries already
    // copied are kept.
    if (!SectorInFile(*this, s) || directory.size() + sectorSize > size) break;
    directory.append(reinterpret_cast<const char*>(bytes + (static_cast<uint64_t>(s) + 1) * sectorSize),
                     static_cast<size_t>(sectorSize));
  }
  // Directory entries are 128 bytes and the root is the first, so the reads up to root + 127 below
  // need one full entry.
  if (directory.size() < 128) return;

  // The mini stream is the root entry's stream, no longer than the root says.
  const unsigned char* root = reinterpret_cast<const unsigned char*>(directory.data());
  uint64_t rootSize = static_cast<uint64_t>(U32(root + 120)) | (static_cast<uint64_t>(U32(root + 124)) << 32);
  miniStream.clear();
  // A zero size must not reach ReadChain, where 0 asks for the whole chain.
  if (rootSize > 0) ReadChain(U32(root + 116), rootSize, fat, sectorSize, miniStream);

  chain.clear();
  CollectCfbChain(firstMiniFat, fat, chain);
  miniFat.clear();
  for (uint32_t s : chain) {
    // Unlike a missing FAT sector, this only shortens the table: mini chains end where it does,
    // and larger streams still read.
    if (!SectorInFile(*this, s)) break;
    const uint64_t base = (static_cast<uint64_t>(s) + 1) * sectorSize;
    for (uint64_t e = 0; e < sectorSize / 4; ++e) miniFat.push_back(at(base + 4 * e));
  }
  ok = true;
}

bool CompoundFile::ReadStream(const std::wstring& name, std::string& out) const {
  if (!ok) return false;
  const unsigned char* dir = reinterpret_cast<const unsigned char*>(directory.data());
  for (size_t at = 0; directory.size() - at >= 128; at += 128) {
    const unsigned char* e = dir + at;
    // The stored length is in bytes and includes the two-byte terminator, so "Book" is stored as
    // 10 and (10 - 2) / 2 gives 4 units to compare.
    uint16_t nameBytes = U16(e + 64);
    if (nameBytes < 2 || nameBytes > 64) continue;
    size_t chars = (nameBytes - 2) / 2;
    if (chars != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < chars && same; ++i) same = U16(e + 2 * i) == static_cast<uint16_t>(name[i]);
    // Byte 66 is the entry's kind, and 2 is a stream; a storage with the same name is passed over.
    if (!same || e[66] != 2) continue;
    uint64_t declared = static_cast<uint64_t>(U32(e + 120)) | (static_cast<uint64_t>(U32(e + 124)) << 32);
    if (declared > kStreamMax) return false;
    uint32_t first = U32(e + 116);
    out.clear();
    // Streams below the cutoff live in mini sectors inside miniStream, chained through miniFat.
    // Without a mini FAT, small streams are looked for in ordinary sectors too.
    if (declared >= miniStreamCutoff || miniFat.empty()) {
      if (declared > 0) ReadChain(first, declared, fat, sectorSize, out);
    } else {
      std::vector<uint32_t> chain;
      CollectCfbChain(first, miniFat, chain);
      uint64_t total = static_cast<uint64_t>(chain.size()) * miniSectorSize;
      uint64_t length = declared < total ? declared : total;
      for (uint32_t s : chain) {
        uint64_t off = static_cast<uint64_t>(s) * miniSectorSize;
        // Mini sectors are counted from the start of miniStream, with no header to skip: with
        // 64-byte ones, number 3 starts at 192. One that is not wholly present ends the copy.
        if (out.size() >= length || off > miniStream.size() || miniStream.size() - off < miniSectorSize) break;
        uint64_t take = length - out.size() < miniSectorSize ? length - out.size() : miniSectorSize;
        out.append(miniStream, static_cast<size_t>(off), static_cast<size_t>(take));
      }
    }
    // A stream cut short still succeeds with what was read; only a non-empty stream that gave
    // nothing fails.
    return !out.empty() || declared == 0;
  }
  return false;
}

bool SegmentReaderRead(SegmentReader& r, void* dest, size_t n) {
  if (r.segment >= r.segments.size()) return false;
  unsigned char* d = static_cast<unsigned char*>(dest);
  while (n > 0) {
    if (r.segment >= r.segments.size()) return false;
    const auto& s = r.segments[r.segment];
    size_t left = s.second - r.offset;
    // The cursor moves to the next segment only when more bytes are wanted. After a read that ends
    // exactly at a boundary it stays there, and ExtractXlsText relies on this to notice that a
    // string continues in the next record.
    if (left == 0) {
      ++r.segment;
      r.offset = 0;
      continue;
    }
    size_t take = n < left ? n : left;
    if (d) {
      std::memcpy(d, s.first + r.offset, take);
      d += take;
    }
    r.offset += take;
    n -= take;
  }
  return true;
}

// Records have an 8-byte header: a version and instance word, a type and a body length. Containers
// are entered by recursion, at most 11 levels deep, so nested input cannot exhaust the stack. A
// body longer than what remains ends this level, keeping the text already found.
void ExtractPptText(const unsigned char* p, size_t length, int depth, std::string& out) {
  if (depth >= 11) return;
  size_t pos = 0;
  while (length - pos >= 8) {
    CountWork(1);
    uint16_t verInst = U16(p + pos), type = U16(p + pos + 2);
    uint32_t len = U32(p + pos + 4);
    if (len > length - pos - 8) return;
    const unsigned char* body = p + pos + 8;
    if ((verInst & 0x0F) == 0x0F) {
      ExtractPptText(body, len, depth + 1, out);
    } else if (type == 4000 && len >= 2 && len <= 1999999) {
      AppendUtf16Le(body, len / 2, out);
      out.push_back(' ');
    } else if (type == 4008 && len != 0) {
      AppendCp1252(body, len, out);
      out.push_back(' ');
    }
    pos += 8 + static_cast<size_t>(len);
    // Callers up the recursion make the same test after their own record, so passing the cap
    // unwinds every level.
    if (out.size() > ExtractedTextCap) return;
  }
}

bool ExtractPptFileText(const unsigned char* data, size_t size, std::string& out) {
  CompoundFile cf;
  cf.Open(data, size);
  std::string s;
  if (!cf.ReadStream(L"PowerPoint Document", s) || s.empty()) return false;
  ExtractPptText(reinterpret_cast<const unsigned char*>(s.data()), s.size(), 0, out);
  return !out.empty();
}

bool ExtractDocText(const unsigned char* data, size_t size, std::string& out) {
  CompoundFile cf;
  cf.Open(data, size);
  std::string doc, table;
  if (!cf.ReadStream(L"WordDocument", doc) || doc.size() < 32) return false;
  const unsigned char* w = reinterpret_cast<const unsigned char*>(doc.data());
  if (w[0] != 0xEC || w[1] != 0xA5) return false;
  // A bit in the header says which of the two table streams belongs to this document.
  if (!cf.ReadStream((w[11] & 0x02) ? L"1Table" : L"0Table", table) || table.empty()) return false;
  const uint64_t n = doc.size();
  if (n < 34) return false;
  uint64_t csw = U16(w + 32);
  // The header's arrays vary in length, so each position is computed from the counts before it.
  // With csw 14 and cslw 22, cslwAt is 62, cbAt is 152 and pairAt is 418.
  uint64_t cslwAt = 34 + 2 * csw;
  if (cslwAt + 2 > n) return false;
  uint64_t cslw = U16(w + cslwAt);
  uint64_t cbAt = 34 + 2 * csw + 2 + 4 * cslw;
  // The wanted pair is number 33 counting from 0: 2 bytes of count and 33 * 8 bytes of pairs lie
  // between cbAt and pairAt. Fewer than 34 pairs would put pairAt outside the array.
  if (cbAt + 2 > n || U16(w + cbAt) < 34) return false;
  uint64_t pairAt = 34 + 2 * csw + 4 * cslw + 268;
  if (pairAt + 8 > n) return false;
  uint64_t fcClx = U32(w + pairAt), lcbClx = U32(w + pairAt + 4);
  const uint64_t tn = table.size();
  if (fcClx > tn || lcbClx > tn - fcClx) return false;
  const unsigned char* clx = reinterpret_cast<const unsigned char*>(table.data()) + fcClx;
  uint64_t pos = 0;
  for (;;) {
    if (pos >= lcbClx) return false;
    // Blocks tagged 1 come before the piece table and are skipped by their 16-bit length plus 3
    // bytes of tag and length. A length that leads past the end is caught at the top of the loop.
    if (clx[pos] == 0x01) {
      if (lcbClx - pos < 3) return false;
      pos += 3 + U16(clx + pos + 1);
      continue;
    }
    if (clx[pos] != 0x02) return false;
    break;
  }
  if (lcbClx - pos < 5) return false;
  uint64_t lcb = U32(clx + pos + 1);
  if (lcb < 4 || lcb + 5 > lcbClx - pos) return false;
  // For n pieces the table holds n + 1 character positions of 4 bytes, then n descriptors of 8. A
  // size of 28 gives (28 - 4) / 12 = 2 pieces: 12 bytes of positions and 16 of descriptors.
  uint64_t pieces = (lcb - 4) / 12;
  if (pieces < 1 || pieces > 100000 || 12 * pieces + 8 > lcb + 4) return false;
  const unsigned char* cp = clx + pos + 5;
  const unsigned char* pcd = cp + 4 * (pieces + 1);
  // The pieces are parts of the stream that do not overlap: all of them together take no more bytes
  // than it holds, and a table whose pieces would read more is not followed past that.
  uint64_t bytesLeft = n;
  uint64_t i = 0;
  for (; i < pieces; ++i) {
    // A piece's length is the gap between neighbouring positions. If they descend, the unsigned
    // result wraps to a huge number, which the next test normally skips.
    uint32_t length = U32(cp + 4 * (i + 1)) - U32(cp + 4 * i);
    if (length == 0 || length > 1000000) continue;
    uint32_t fc = U32(pcd + 8 * i + 2);
    // Bit 30 marks text stored as one byte per character, with its offset doubled: 0x40000800
    // means byte 0x800 / 2 = 1024. Without the bit, the offset is used as it stands and each
    // character takes two bytes.
    bool compressed = (fc & 0x40000000u) != 0;
    uint64_t at = fc & 0x3FFFFFFFu;
    const uint64_t bytes = compressed ? length : 2ull * length;
    if (bytes > bytesLeft) break;
    if (compressed) {
      at /= 2;
      if (at > n || length > n - at) continue;
      bytesLeft -= bytes;
      AppendCp1252(w + at, length, out);
    } else {
      if (at > n || 2ull * length > n - at) continue;
      bytesLeft -= bytes;
      AppendUtf16Le(w + at, length, out);
    }
    CountWork(1 + bytes / 8);
    if (out.size() > ExtractedTextCap) break;
  }
  CountWork(i);
  return !out.empty();
}

bool ExtractXlsText(const unsigned char* data, size_t size, std::string& out) {
  CompoundFile cf;
  cf.Open(data, size);
  std::string book;
  if (!cf.ReadStream(L"Workbook", book) && !cf.ReadStream(L"Book", book)) return false;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(book.data());
  const size_t n = book.size();
  // The string table is one record of type 0x00FC plus the 0x003C records right after it. Their
  // bodies become segments pointing into book, so book must stay unchanged while r is used.
  SegmentReader r;
  bool inSst = false;
  for (size_t pos = 0; n - pos >= 4;) {
    CountWork(1);
    uint16_t type = U16(b + pos), len = U16(b + pos + 2);
    if (len > n - pos - 4) break;
    if (!inSst && type == 0x00FC) {
      inSst = true;
    } else if (inSst && type != 0x003C) {
      break;
    }
    if (inSst) r.segments.emplace_back(b + pos + 4, len);
    pos += 4 + len;
  }
  if (!inSst) return false;
  unsigned char head[8];
  if (!SegmentReaderRead(r, head, 8)) return false;
  uint32_t unique = U32(head + 4);
  if (unique < 1 || unique > 2000000) return false;
  const wchar_t* cp1252 = Cp1252Table();
  std::wstring text;
  for (uint32_t s = 0; s < unique; ++s) {
    CountWork(1);
    unsigned char h[3];
    if (!SegmentReaderRead(r, h, 3)) break;
    uint16_t chars = U16(h);
    unsigned char option = h[2];
    uint16_t runs = 0;
    uint32_t ext = 0;
    unsigned char f[4];
    // Optional fields follow in this order: a count of formatting runs, then the size of an extra
    // block. Their data comes after the characters and is skipped at the end of the loop, or the
    // next string would start in the wrong place.
    if (option & 0x08) {
      if (!SegmentReaderRead(r, f, 2)) break;
      runs = U16(f);
    }
    if (option & 0x04) {
      if (!SegmentReaderRead(r, f, 4)) break;
      ext = U32(f);
      if (ext > 1048576) break;
    }
    bool wide = (option & 0x01) != 0;
    text.clear();
    bool good = true;
    for (uint16_t k = 0; k < chars && good; ++k) {
      size_t width = wide ? 2 : 1;
      if (r.segment >= r.segments.size()) {
        good = false;
        break;
      }
      // For a wide string of 10 characters with 8 bytes left, 4 are read here. If the next record
      // opens with 0, the other 6 take one byte each.
      if (r.segments[r.segment].second - r.offset < width) {
        // A string continued in the next record: its first byte gives the width from here on.
        if (r.segment + 1 >= r.segments.size()) {
          good = false;
          break;
        }
        ++r.segment;
        r.offset = 0;
        const auto& seg = r.segments[r.segment];
        if (seg.second < 1) {
          good = false;
          break;
        }
        wide = (seg.first[0] & 0x01) != 0;
        width = wide ? 2 : 1;
        r.offset = 1;
        if (seg.second - 1 < width) {
          good = false;
          break;
        }
      }
      const unsigned char* c = r.segments[r.segment].first + r.offset;
      text.push_back(wide ? static_cast<wchar_t>(c[0] | (c[1] << 8)) : cp1252[c[0]]);
      r.offset += width;
    }
    // A string that breaks off is dropped whole, while those before it stay in out.
    if (!good) break;
    out += WideToUtf8(text);
    out.push_back(' ');
    if (out.size() > ExtractedTextCap) break;
    // The text is already in out, so losing the trailing data costs only the strings after this
    // one.
    if (runs && !SegmentReaderRead(r, nullptr, 4u * runs)) break;
    if (ext && !SegmentReaderRead(r, nullptr, ext)) break;
  }
  return !out.empty();
}
