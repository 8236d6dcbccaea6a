/*
 * Lists a cabinet's files by walking its file table, loaded in one read of at most 4 MiB. An entry
 * that does not fit in the loaded part makes the result false, though names added before it stay
 * in the listing.
 */
#include <cstring>

#include "Drawer/search/archive_file.h"
#include "common/work_count.h"

namespace {

const uint64_t kTableMax = 4 * 1024 * 1024;
const size_t kNameSpan = 1026;

}  // namespace

bool ArchiveFile::ListCab(ArchiveListing& listing) {
  if (size <= 63) return false;
  unsigned char head[64];
  if (!ReadAt(0, head, sizeof head) || std::memcmp(head, "MSCF", 4) != 0) return false;
  uint64_t offset = ReadU32At(head, 16);
  unsigned count = ReadU16At(head, 28);
  if (offset == 0 || count == 0 || offset >= size) return false;
  uint64_t areaLen = size - offset < kTableMax ? size - offset : kTableMax;
  std::vector<unsigned char> area(static_cast<size_t>(areaLen));
  if (!ReadAt(offset, area.data(), area.size())) return false;
  const size_t n = area.size();
  size_t pos = 0;
  for (unsigned i = 0; i < count; ++i) {
    CountWork(1);
    // An entry is 16 fixed bytes and a zero-terminated name, so 17 bytes is the least, with an
    // empty name.
    if (pos > n || n - pos < 17) return false;
    size_t nameStart = pos + 16;
    size_t span = n - nameStart < kNameSpan ? n - nameStart : kNameSpan;
    const void* zero = std::memchr(&area[nameStart], 0, span);
    if (!zero) return false;
    size_t nameLen = static_cast<size_t>(static_cast<const unsigned char*>(zero) - &area[nameStart]);
    // Attribute bit 0x80 marks the name as UTF-8.
    bool utf8 = (ReadU16At(area.data(), pos + 14) & 0x80) != 0;
    listing.AddEntry(DecodeArchiveName(&area[nameStart], nameLen, utf8));
    pos = nameStart + nameLen + 1;
  }
  return listing.HasNames();
}
