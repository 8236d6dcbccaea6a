#include "Drawer/search/archive_file.h"
#include "common/work_count.h"

uint32_t Crc32(const unsigned char* bytes, size_t count) {
  static uint32_t table[256];
  static const bool filled = [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    return true;
  }();
  (void)filled;
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::wstring DecodeZipName(const unsigned char* name, size_t nameLen, const unsigned char* extra, size_t extraLen,
                           bool utf8Flag) {
  std::wstring out;
  DecodeZipNameInto(name, nameLen, extra, extraLen, utf8Flag, out);
  return out;
}

void DecodeZipNameInto(const unsigned char* name, size_t nameLen, const unsigned char* extra, size_t extraLen,
                       bool utf8Flag, std::wstring& out) {
  // Extra field blocks: 16-bit tag, 16-bit size, data. The Unicode Path block (0x7075) holds a
  // version (1), the CRC-32 of the stored name and the name in UTF-8; it counts only while the
  // stored name is the one it was written for.
  // The name's CRC is taken once, however many such blocks there are.
  size_t pos = 0;
  bool crcKnown = false;
  uint32_t crc = 0;
  int blocks = 0;
  for (; blocks < 1024 && extraLen - pos >= 4; ++blocks) {
    uint16_t tag = ReadU16At(extra, pos);
    size_t len = ReadU16At(extra, pos + 2);
    if (len > extraLen - pos - 4) break;
    const unsigned char* data = extra + pos + 4;
    if (tag == 0x7075 && len > 5 && data[0] == 1) {
      if (!crcKnown) {
        crc = Crc32(name, nameLen);
        crcKnown = true;
        CountWork(nameLen);
      }
      if (ReadU32At(data, 1) == crc) {
        CountWork(static_cast<uint64_t>(blocks) + 1);
        DecodeArchiveNameInto(data + 5, len - 5, true, out);
        return;
      }
    }
    pos += 4 + len;
  }
  CountWork(static_cast<uint64_t>(blocks));
  DecodeArchiveNameInto(name, nameLen, utf8Flag, out);
}
