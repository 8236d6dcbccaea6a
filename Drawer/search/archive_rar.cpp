/*
 * Lists file names from RAR archives by following the chain of blocks: read a header, take the
 * name if it is a file's, then step over header and data to the next. ListRar5 and ListRar4 do
 * this for the two layouts and leave folders out. Encrypted headers or a malformed block give
 * false, while an end block, data running past the end of the file or the block limit gives true
 * with the names met so far.
 */
#include <cstring>

#include "Drawer/search/archive_file.h"
#include "common/work_count.h"

namespace {

const uint32_t kBlocksMax = 200000;
const uint64_t kRar5HeaderMax = 1048576;

// RAR 5 variable-length number: 7 bits a byte, low group first; at most 10 bytes, no bits past 63.
bool ReadVint(const unsigned char* p, size_t len, size_t& pos, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos >= len) return false;
    unsigned char b = p[pos++];
    unsigned shift = 7u * static_cast<unsigned>(i);
    uint64_t bits = b & 0x7F;
    // The tenth byte has room for bit 63 only.
    if (shift == 63 && bits > 1) return false;
    // 85 01 gives 5 + (1 << 7) = 133.
    value |= bits << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

}  // namespace

bool ArchiveFile::ListRar5(ArchiveListing& listing) {
  // The first block follows the 8-byte signature.
  uint64_t pos = 8;
  std::vector<unsigned char> header;
  for (uint32_t blocks = 0; blocks < kBlocksMax; ++blocks) {
    CountWork(1);
    if (pos > size || size - pos < 5) return false;
    // Large enough for the 4 checksum bytes and the longest size field, 10 bytes.
    unsigned char head[16];
    size_t got = size - pos < sizeof head ? static_cast<size_t>(size - pos) : sizeof head;
    if (!ReadAt(pos, head, got)) return false;
    size_t at = 4;
    uint64_t headerSize = 0;
    if (!ReadVint(head, got, at, headerSize) || headerSize < 3 || headerSize > kRar5HeaderMax) return false;
    // The stored size counts from after the size field: with a one-byte field and size 20 the
    // block is 4 + 1 + 20 = 25 bytes. The position at stays valid in header, which is read again
    // from the same pos.
    uint64_t blockLen = at + headerSize;
    if (blockLen > size - pos) return false;
    header.resize(static_cast<size_t>(blockLen));
    if (!ReadAt(pos, header.data(), header.size())) return false;
    const unsigned char* h = header.data();
    size_t n = header.size();
    uint64_t type = 0, flags = 0, extra = 0, dataSize = 0;
    if (!ReadVint(h, n, at, type) || !ReadVint(h, n, at, flags)) return false;
    // The extra area's size is read only to get past it to the fields that follow.
    if ((flags & 1) && !ReadVint(h, n, at, extra)) return false;
    if ((flags & 2) && !ReadVint(h, n, at, dataSize)) return false;
    // Type 4 announces encrypted headers, so no names can be read after it.
    if (type == 4) return false;
    if (type == 5) return true;
    if (type == 2) {
      uint64_t fileFlags = 0, unpacked = 0, attributes = 0, compression = 0, host = 0, nameLen = 0;
      if (!ReadVint(h, n, at, fileFlags) || !ReadVint(h, n, at, unpacked) || !ReadVint(h, n, at, attributes)) return false;
      // The modification time and the data checksum, 4 bytes each, are there only when flagged.
      if (fileFlags & 2) at += 4;
      if (fileFlags & 4) at += 4;
      if (at > n) return false;
      if (!ReadVint(h, n, at, compression) || !ReadVint(h, n, at, host) || !ReadVint(h, n, at, nameLen)) return false;
      if (nameLen > n - at) return false;
      if (!(fileFlags & 1)) listing.AddEntry(DecodeArchiveName(h + at, static_cast<size_t>(nameLen), true));
    }
    uint64_t rest = size - pos - blockLen;
    // Compared before pos moves, so a huge dataSize cannot wrap the sum.
    if (dataSize > rest) return true;
    pos += blockLen + dataSize;
  }
  return true;
}

bool ArchiveFile::ListRar4(ArchiveListing& listing) {
  uint64_t pos = 7;
  std::vector<unsigned char> header;
  for (uint32_t blocks = 0; blocks < kBlocksMax; ++blocks) {
    CountWork(1);
    if (pos > size || size - pos < 7) return false;
    unsigned char head[16];
    size_t got = size - pos < sizeof head ? static_cast<size_t>(size - pos) : sizeof head;
    if (!ReadAt(pos, head, got)) return false;
    unsigned type = head[2];
    unsigned flags = ReadU16At(head, 3);
    size_t headerSize = ReadU16At(head, 5);
    // The minimum of 7 covers the fixed fields and also ensures that pos advances with each block.
    if (headerSize < 7 || headerSize > 8192 || headerSize > size - pos) return false;
    header.resize(headerSize);
    if (!ReadAt(pos, header.data(), headerSize)) return false;
    const unsigned char* h = header.data();
    if (type == 0x7B) return true;
    // In the main header this flag means that the headers after it are encrypted.
    if (type == 0x73 && (flags & 0x0080)) return false;
    uint64_t added = 0;
    if (type == 0x74 && headerSize >= 32) {
      added = ReadU32At(h, 7);
      size_t nameStart = 32;
      // Large files carry the high halves of both sizes in 8 more bytes, which moves the name from
      // 32 to 40.
      if (flags & 0x0100) {
        if (headerSize < 40) return false;
        added |= static_cast<uint64_t>(ReadU32At(h, 32)) << 32;
        nameStart = 40;
      }
      size_t nameLen = ReadU16At(h, 26);
      if (nameLen > headerSize - nameStart) return false;
      uint32_t attributes = ReadU32At(h, 28);
      // Attributes are Unix mode bits for archives made on Unix, DOS attributes otherwise.
      bool folder = h[15] == 3 ? (attributes & 0170000) == 0040000 : (attributes & 0x10) != 0;
      const unsigned char* name = h + nameStart;
      // With this flag a plain name may be followed by a zero and an encoded Unicode form; only
      // the plain part is used.
      if (flags & 0x0200) {
        const void* zero = std::memchr(name, 0, nameLen);
        if (zero) nameLen = static_cast<size_t>(static_cast<const unsigned char*>(zero) - name);
      }
      bool slashEnd = nameLen > 0 && (name[nameLen - 1] == '/' || name[nameLen - 1] == '\\');
      if (!folder && nameLen > 0 && !slashEnd) listing.AddEntry(DecodeArchiveName(name, nameLen, false));
    } else if (flags & 0x8000) {
      if (headerSize < 11) return false;
      added = ReadU32At(h, 7);
    }
    uint64_t rest = size - pos - headerSize;
    if (added > rest) return true;
    pos += headerSize + added;
  }
  return true;
}
