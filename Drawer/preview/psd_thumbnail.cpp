/*
 * Walks the image resources of a PSD or PSB file block by block up to the first thumbnail block,
 * then reports where its JPEG lies, having read only the first two bytes of it. Each read goes
 * through the bounds-checked Read, and a block that breaks the expected layout ends the search
 * with false.
 */
#include "Drawer/preview/psd_thumbnail.h"
#include "common/work_count.h"

#include <cstring>

const uint32_t kPsdThumbnailMax = 16u << 20;

namespace {

const int kResources = 4096;

uint32_t Be32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool Read(ReadSource& file, uint64_t fileSize, uint64_t at, void* buffer, size_t count) {
  // Subtracting only after at is known to be within the file keeps a huge offset or count from
  // wrapping around.
  return at <= fileSize && count <= fileSize - at && file.ReadAt(at, buffer, count);
}

}  // namespace

bool FindPsdThumbnail(ReadSource& file, uint64_t fileSize, uint64_t& offset, uint32_t& length) {
  unsigned char header[26];
  if (!Read(file, fileSize, 0, header, sizeof header) || std::memcmp(header, "8BPS", 4) != 0) return false;
  uint16_t version = Be16(header + 4);
  if (version != 1 && version != 2) return false;
  unsigned char word[4];
  if (!Read(file, fileSize, 26, word, 4)) return false;
  const uint64_t l1 = Be32(word);
  if (!Read(file, fileSize, 30 + l1, word, 4)) return false;
  const uint64_t l2 = Be32(word);
  const uint64_t E = 34 + l1 + l2;  // sums of 32-bit fields: no overflow in 64 bits
  if (E > fileSize) return false;
  uint64_t P = 34 + l1;
  for (int i = 0; i < kResources && P + 5 < E; ++i) {
    CountWork(1);
    unsigned char head[7];
    if (!Read(file, fileSize, P, head, 7) || std::memcmp(head, "8BIM", 4) != 0) return false;
    uint16_t id = Be16(head + 4);
    // The name is a length byte plus its characters, padded to an even total: length 0 takes 2
    // bytes, length 3 takes 4.
    uint64_t nameBytes = (uint64_t(head[6]) + 2) & ~uint64_t(1);
    uint64_t Q = P + 6 + nameBytes;
    if (Q + 3 >= E || !Read(file, fileSize, Q, word, 4)) return false;
    const uint64_t S = Be32(word);
    if (Q + 4 + S > E) return false;
    if (id == 1036) {
      unsigned char thumb[28];
      if (S < 28 || !Read(file, fileSize, Q + 4, thumb, sizeof thumb)) return false;
      uint32_t format = Be32(thumb);
      uint32_t C = Be32(thumb + 20);
      uint16_t planes = Be16(thumb + 26);
      // The 28 header bytes precede the JPEG, hence S - 28 here and the data at Q + 32.
      if (format != 1 || planes != 1 || C != S - 28 || C <= 4 || C > kPsdThumbnailMax) return false;
      unsigned char soi[2];
      if (!Read(file, fileSize, Q + 32, soi, 2) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
      offset = Q + 32;
      length = C;
      return true;
    }
    // An odd end is rounded up to the next block: 101 continues at 102.
    P = (Q + 4 + S + 1) & ~uint64_t(1);
  }
  return false;
}
