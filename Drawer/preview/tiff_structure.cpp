#include "Drawer/preview/tiff_structure.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/work_count.h"

namespace {

struct TiffBytes {
  const unsigned char* d;
  size_t n;
  bool le;
  uint32_t U16(uint64_t at) const {
    return le ? static_cast<uint32_t>(d[at + 1]) << 8 | d[at] : static_cast<uint32_t>(d[at]) << 8 | d[at + 1];
  }
  uint32_t U32(uint64_t at) const { return le ? U16(at + 2) << 16 | U16(at) : U16(at) << 16 | U16(at + 2); }
};

// Bytes per value of a field type; 0 for a type this walk does not know (its entry is ignored, as
// readers do).
uint64_t TypeSize(uint32_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                   // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4; // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: return 8;         // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
  }
}

// Tags whose values are offsets of further IFDs: sub-IFDs, EXIF, GPS and interoperability.
bool PointsToIfds(uint32_t tag) { return tag == 330 || tag == 34665 || tag == 34853 || tag == 40965; }

// One IFD inside the bytes with every entry's value area; the offsets of the IFDs its entries point
// to go to `more`, the next IFD's offset to `next`. IFD offsets read from entries are taken from
// `offsetsLeft`: a file whose entries list more of them than its bytes can hold apart (many entries
// naming one area) is not sound.
bool IfdIsSound(const TiffBytes& t, uint64_t at, std::vector<uint64_t>& more, uint64_t& next, uint64_t& offsetsLeft) {
  if (at < 8 || at > t.n || t.n - at < 2) return false;
  uint64_t count = t.U16(at);
  if (count == 0 || t.n - at - 2 < 12 * count + 4) return false;
  CountWork(count);
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t e = at + 2 + 12 * i;
    uint32_t tag = t.U16(e), type = t.U16(e + 2);
    uint64_t values = t.U32(e + 4);
    uint64_t unit = TypeSize(type);
    if (unit == 0) continue;
    uint64_t bytes = values * unit;  // at most 2^32 × 8, no overflow
    uint64_t area = e + 8;
    if (bytes > 4) {
      area = t.U32(e + 8);
      if (area > t.n || bytes > t.n - area) return false;
    }
    if (PointsToIfds(tag) && unit == 4) {
      if (values > offsetsLeft) return false;
      offsetsLeft -= values;
      CountWork(values);
      for (uint64_t k = 0; k < values && more.size() <= kTiffIfdMax; ++k) {
        uint64_t sub = t.U32(area + 4 * k);
        if (sub != 0) more.push_back(sub);  // 0: none
      }
    }
  }
  next = t.U32(at + 2 + 12 * count);
  return true;
}

}  // namespace

bool TiffStructureIsSound(const unsigned char* data, size_t size) {
  if (!data || size < 8) return false;
  TiffBytes t{data, size, data[0] == 'I' && data[1] == 'I'};
  if (!t.le && !(data[0] == 'M' && data[1] == 'M')) return false;
  if (t.U16(2) != 42) return false;
  std::vector<uint64_t> seen;  // every IFD met, the chain's and those its entries point to
  std::vector<uint64_t> pending;
  uint64_t offsetsLeft = size / 4;
  uint64_t at = t.U32(4);
  // The chain first: each IFD once, a zero offset ends it.
  while (at != 0) {
    if (seen.size() >= kTiffIfdMax || std::find(seen.begin(), seen.end(), at) != seen.end()) return false;
    seen.push_back(at);
    uint64_t next = 0;
    if (!IfdIsSound(t, at, pending, next, offsetsLeft)) return false;
    at = next;
  }
  if (seen.empty()) return false;
  // Then the IFDs the entries point to, and theirs (their own next offsets are not followed).
  while (!pending.empty()) {
    uint64_t sub = pending.back();
    pending.pop_back();
    // An IFD met twice (one that points back to its parent among them) is a loop to a reader.
    if (seen.size() >= kTiffIfdMax || std::find(seen.begin(), seen.end(), sub) != seen.end()) return false;
    seen.push_back(sub);
    uint64_t ignored = 0;
    if (!IfdIsSound(t, sub, pending, ignored, offsetsLeft)) return false;
  }
  return true;
}
