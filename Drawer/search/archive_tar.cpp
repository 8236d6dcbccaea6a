#include <cstring>

#include "Drawer/search/archive_file.h"

namespace {

const uint32_t kHeadersMax = 200000;

uint64_t OctalField(const unsigned char* f, size_t len) {
  size_t i = 0;
  while (i < len && (f[i] == ' ' || f[i] == 0)) ++i;
  uint64_t v = 0;
  for (; i < len && f[i] != ' ' && f[i] != 0; ++i) {
    if (f[i] < '0' || f[i] > '7') return 0;
    v = v * 8 + static_cast<uint64_t>(f[i] - '0');
  }
  return v;
}

size_t FieldLength(const unsigned char* f, size_t len) {
  size_t n = 0;
  while (n < len && f[n]) ++n;
  return n;
}

}  // namespace

bool ArchiveFile::ListTar(ArchiveListing& listing) {
  uint64_t pos = 0;
  unsigned char block[512];
  static const unsigned char kZero[512] = {};
  for (uint32_t headers = 0; headers < kHeadersMax; ++headers) {
    if (pos > size || size - pos < 512) return false;
    if (!ReadAt(pos, block, sizeof block)) return false;
    if (std::memcmp(block, kZero, sizeof block) == 0) return true;
    uint64_t dataSize = OctalField(block + 124, 12);  // at most 12 octal digits: no overflow
    unsigned char type = block[156];
    if (type != '5' && type != 'x' && type != 'g' && type != 'L' && type != 'K') {
      unsigned char name[256];
      size_t len = 0;
      size_t prefixLen = FieldLength(block + 345, 155);
      if (prefixLen) {
        std::memcpy(name, block + 345, prefixLen);
        len = prefixLen;
        name[len++] = '/';
      }
      size_t nameLen = FieldLength(block, 100);
      if (nameLen > 255 - len) nameLen = 255 - len;
      std::memcpy(name + len, block, nameLen);
      len += nameLen;
      listing.AddEntry(DecodeArchiveName(name, len, true));
    }
    uint64_t padded = (dataSize + 511) / 512 * 512;
    if (padded > size - pos - 512) return true;
    pos += 512 + padded;
  }
  return true;
}
