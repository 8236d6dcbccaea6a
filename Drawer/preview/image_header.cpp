#include "Drawer/preview/image_header.h"

#include <algorithm>

namespace {

uint32_t Be16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Be32(const unsigned char* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le16(const unsigned char* p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }
uint32_t Le32(const unsigned char* p) { return Le16(p + 2) << 16 | Le16(p); }

// Orientation tag 274 of IFD0 in a TIFF block (the body of an "Exif" APP1 segment); 1 when absent.
int TiffOrientation(const unsigned char* t, size_t n) {
  if (n < 8) return 1;
  bool le = t[0] == 'I' && t[1] == 'I';
  if (!le && !(t[0] == 'M' && t[1] == 'M')) return 1;
  auto u16 = [&](size_t at) { return le ? Le16(t + at) : Be16(t + at); };
  auto u32 = [&](size_t at) { return le ? Le32(t + at) : Be32(t + at); };
  if (u16(2) != 42) return 1;
  uint64_t ifd = u32(4);
  if (ifd + 2 > n) return 1;
  uint32_t count = u16(static_cast<size_t>(ifd));
  for (uint32_t i = 0; i < count && i < 512; ++i) {
    uint64_t entry = ifd + 2 + 12ull * i;
    if (entry + 12 > n) break;
    size_t e = static_cast<size_t>(entry);
    if (u16(e) == 274) {
      uint32_t type = u16(e + 2);
      uint32_t v = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : 1;
      return v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
    }
  }
  return 1;
}

bool ReadJpeg(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  size_t at = 2;
  int orientation = 1;
  for (int guard = 0; guard < 4096 && at + 4 <= n; ++guard) {
    if (d[at] != 0xFF) return false;
    unsigned char marker = d[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // no frame header before the scan
    size_t length = Be16(d + at + 2);
    if (length < 2 || at + 2 + length > n) return false;
    const unsigned char* body = d + at + 4;
    size_t bodyLength = length - 2;
    bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (bodyLength < 5) return false;
      out.height = Be16(body + 1);
      out.width = Be16(body + 3);
      out.orientation = orientation;
      return out.width > 0 && out.height > 0;
    }
    if (marker == 0xE1 && bodyLength > 6 && body[0] == 'E' && body[1] == 'x' && body[2] == 'i' && body[3] == 'f' &&
        body[4] == 0 && body[5] == 0) {
      orientation = TiffOrientation(body + 6, bodyLength - 6);
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace

bool ReadImageHeader(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  out = ImageHeaderInfo();
  if (!d) return false;
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n >= 24 && std::equal(kPng, kPng + 8, d) && d[12] == 'I' && d[13] == 'H' && d[14] == 'D' && d[15] == 'R') {
    out.width = Be32(d + 16);
    out.height = Be32(d + 20);
    return out.width > 0 && out.height > 0 && out.width <= 0x7FFFFFFF && out.height <= 0x7FFFFFFF;
  }
  if (n >= 10 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') {
    out.width = Le16(d + 6);
    out.height = Le16(d + 8);
    return out.width > 0 && out.height > 0;
  }
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    uint32_t headerSize = Le32(d + 14);
    if (headerSize == 12) {
      out.width = Le16(d + 18);
      out.height = Le16(d + 20);
    } else if (headerSize >= 40) {
      int32_t w = static_cast<int32_t>(Le32(d + 18)), h = static_cast<int32_t>(Le32(d + 22));
      if (w <= 0 || h == 0 || h == INT32_MIN) return false;
      out.width = static_cast<uint32_t>(w);
      out.height = static_cast<uint32_t>(h < 0 ? -h : h);
    } else {
      return false;
    }
    return out.width > 0 && out.height > 0;
  }
  if (n >= 4 && d[0] == 0xFF && d[1] == 0xD8) return ReadJpeg(d, n, out);
  return false;
}
