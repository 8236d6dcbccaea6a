// Builds small ZIP archives in memory for the tests, with knobs to damage them.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Drawer/search/zip_reader.h"

struct ZipMember {
  std::string name;
  std::string data;
  bool deflate = true;
  uint16_t flags = 0;
  long long declaredSize = -1;  // size written to the headers; -1: the true size
  long long crcXor = 0;         // flipped bits of the written CRC
  // Already deflated (data is then unused): the packed bytes, their CRC-32 and inflated size.
  bool prepacked = false;
  std::string packed;
  uint32_t crc = 0;
  uint64_t size = 0;
};

inline void PutLe(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// dirCut: bytes dropped from the end of the central directory (a truncated directory).
inline std::string BuildZip(const std::vector<ZipMember>& members, size_t dirCut = 0) {
  std::string file, dir;
  for (const ZipMember& m : members) {
    std::string packed = m.prepacked ? m.packed : m.deflate ? RawDeflate(m.data) : m.data;
    uint32_t crc = m.prepacked ? m.crc
                               : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()),
                                                             static_cast<uInt>(m.data.size())) ^ m.crcXor);
    uint64_t size = m.declaredSize >= 0 ? static_cast<uint64_t>(m.declaredSize) : m.prepacked ? m.size : m.data.size();
    uint64_t offset = file.size();
    std::string common;
    PutLe(common, 20, 2);
    PutLe(common, m.flags, 2);
    PutLe(common, m.deflate || m.prepacked ? 8 : 0, 2);
    PutLe(common, 0, 4);
    PutLe(common, crc, 4);
    PutLe(common, packed.size(), 4);
    PutLe(common, size, 4);
    PutLe(common, m.name.size(), 2);
    PutLe(common, 0, 2);
    file += std::string("PK\3\4") + common + m.name + packed;
    dir += std::string("PK\1\2") + std::string("\x14\0", 2) + common;
    PutLe(dir, 0, 2);
    PutLe(dir, 0, 2);
    PutLe(dir, 0, 2);
    PutLe(dir, 0, 4);
    PutLe(dir, offset, 4);
    dir += m.name;
  }
  dir.resize(dir.size() - dirCut);
  std::string end = "PK\5\6";
  PutLe(end, 0, 4);
  PutLe(end, members.size(), 2);
  PutLe(end, members.size(), 2);
  PutLe(end, dir.size(), 4);
  PutLe(end, file.size(), 4);
  PutLe(end, 0, 2);
  return file + dir + end;
}

// A reader over a copy of the bytes, opened (its open flag tells whether they are a ZIP).
inline std::unique_ptr<ZipReader> OpenedZip(const std::string& bytes) {
  auto reader = std::make_unique<ZipReader>();
  reader->bytes.assign(bytes.begin(), bytes.end());
  reader->Open();
  return reader;
}
