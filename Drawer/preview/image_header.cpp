#include "Drawer/preview/image_header.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Drawer/preview/tiff_structure.h"
#include "common/work_count.h"

namespace {

uint32_t Be16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Be32(const unsigned char* p) { return Be16(p) << 16 | Be16(p + 2); }
uint32_t Le16(const unsigned char* p) { return static_cast<uint32_t>(p[1]) << 8 | p[0]; }
uint32_t Le24(const unsigned char* p) { return static_cast<uint32_t>(p[2]) << 16 | Le16(p); }
uint32_t Le32(const unsigned char* p) { return Le16(p + 2) << 16 | Le16(p); }

const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool ReadFormatHeader(const unsigned char* d, size_t n, ImageHeaderInfo& out);

void NoteFrame(ImageHeaderInfo& out, uint32_t w, uint32_t h) {
  out.largestSide = std::max(out.largestSide, std::max(w, h));
  out.largestPixels = std::max(out.largestPixels, static_cast<uint64_t>(w) * h);
}

// The first frame's size; false when a side is 0.
bool SetSize(ImageHeaderInfo& out, uint32_t w, uint32_t h) {
  out.width = w;
  out.height = h;
  NoteFrame(out, w, h);
  return w > 0 && h > 0;
}

// The first IFD of a TIFF block: its size (tags 256 and 257), orientation (tag 274, 1 when absent)
// and the bits of its first sample (tag 258, 8 when absent or out of reach). False when the block is
// no TIFF or lacks either side.
bool ReadTiffIfd(const unsigned char* t, size_t n, uint32_t& width, uint32_t& height, int& orientation,
                 uint32_t* bits = nullptr) {
  width = height = 0;
  orientation = 1;
  if (bits) *bits = 8;
  if (n < 8) return false;
  bool le = t[0] == 'I' && t[1] == 'I';
  if (!le && !(t[0] == 'M' && t[1] == 'M')) return false;
  auto u16 = [&](size_t at) { return le ? Le16(t + at) : Be16(t + at); };
  auto u32 = [&](size_t at) { return le ? Le32(t + at) : Be32(t + at); };
  if (u16(2) != 42) return false;
  uint64_t ifd = u32(4);
  if (ifd + 2 > n) return false;
  uint32_t count = u16(static_cast<size_t>(ifd));
  for (uint32_t i = 0; i < count && i < 4096; ++i) {
    CountWork(1);
    uint64_t entry = ifd + 2 + 12ull * i;
    if (entry + 12 > n) break;
    size_t e = static_cast<size_t>(entry);
    uint32_t tag = u16(e), type = u16(e + 2);
    // A SHORT value sits in the first two bytes of the value field, a LONG fills it.
    uint32_t v = type == 3 ? u16(e + 8) : type == 4 ? u32(e + 8) : 0;
    if (tag == 256) width = v;
    else if (tag == 257) height = v;
    else if (tag == 258 && bits && type == 3) {
      // More than two values lie elsewhere, at the offset the field holds.
      uint64_t at = u32(e + 4) <= 2 ? e + 8 : u32(e + 8);
      if (at + 2 <= n) *bits = u16(static_cast<size_t>(at));
    }
    else if (tag == 274) orientation = v >= 1 && v <= 8 ? static_cast<int>(v) : 1;
  }
  return width > 0 && height > 0;
}

// The bytes a zlib stream inflates to, counted up to just past `limit` (a broken stream counts
// what it gave).
uint64_t InflatedSize(const unsigned char* data, size_t size, uint64_t limit) {
  z_stream z = {};
  if (inflateInit(&z) != Z_OK) return 0;
  unsigned char scratch[16384];
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(std::min<size_t>(size, 0x7FFFFFFF));
  for (uint64_t steps = 0; steps <= limit / sizeof scratch + 1; ++steps) {
    CountWork(1);
    z.next_out = scratch;
    z.avail_out = sizeof scratch;
    int status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK || z.total_out > limit) break;
  }
  uint64_t total = z.total_out;
  inflateEnd(&z);
  return total;
}

// The chunks before the first IDAT: false past kPngChunksBeforeData of them or when their text and
// profile chunks inflate past kPngInflatedTextMax together; true within both, also when the bytes
// end first (a file's first bytes).
bool PngChunksWithinBounds(const unsigned char* d, size_t n) {
  size_t at = 8;
  uint64_t inflated = 0;
  for (uint32_t i = 0; i <= kPngChunksBeforeData; ++i) {
    CountWork(1);
    if (at + 8 > n) return true;
    uint32_t length = Be32(d + at);
    const unsigned char* type = d + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) return true;
    if (i == kPngChunksBeforeData || length > 0x7FFFFFFF) return false;
    uint64_t next = at + 12ull + length;
    bool text = std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0;
    bool intl = std::memcmp(type, "iTXt", 4) == 0;
    if (text || intl) {
      // The name ends in a zero; a zTXt's or iCCP's method byte follows, an iTXt's flag and method,
      // its language and translated name (each ending in a zero) come before its text.
      const unsigned char* body = d + at + 8;
      size_t have = static_cast<size_t>(std::min<uint64_t>(length, n - (at + 8)));
      const void* zero = std::memchr(body, 0, have);
      size_t from = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - body) + 1 : have;
      bool compressed = text;
      if (intl && from + 2 <= have) {
        compressed = body[from] == 1;
        from += 2;
        for (int skip = 0; skip < 2 && from < have; ++skip) {
          const void* end = std::memchr(body + from, 0, have - from);
          from = end ? static_cast<size_t>(static_cast<const unsigned char*>(end) - body) + 1 : have;
        }
      } else if (text) {
        from += 1;
      }
      if (compressed && from < have) {
        inflated += InflatedSize(body + from, have - from, kPngInflatedTextMax - inflated);
        if (inflated > kPngInflatedTextMax) return false;
      }
    }
    if (next > n) return true;
    at = static_cast<size_t>(next);
  }
  return false;
}

// The scans of a progressive JPEG from `at` (past its frame header): false once they pass
// kJpegProgressiveScansMax, true at the end of the image or of the bytes.
bool JpegScansWithinBound(const unsigned char* d, size_t n, size_t at) {
  uint32_t scans = 0;
  while (at + 4 <= n) {
    CountWork(1);
    if (d[at] != 0xFF) return true;  // not a marker where one belongs: the codec's to refuse
    unsigned char marker = d[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) return true;
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    size_t length = Be16(d + at + 2);
    if (length < 2) return true;
    at += 2 + length;
    if (marker != 0xDA) continue;
    if (++scans > kJpegProgressiveScansMax) return false;
    // The entropy-coded data runs to the next marker other than a stuffed zero or a restart.
    while (at < n) {
      const void* ff = std::memchr(d + at, 0xFF, n - at);
      if (!ff) return true;
      at = static_cast<size_t>(static_cast<const unsigned char*>(ff) - d);
      if (at + 1 >= n) return true;
      unsigned char next = d[at + 1];
      if (next != 0 && !(next >= 0xD0 && next <= 0xD7)) break;
      at += 2;
    }
  }
  return true;
}

bool ReadJpeg(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  size_t at = 2;
  int orientation = 1;
  for (int guard = 0; guard < 4096 && at + 4 <= n; ++guard) {
    CountWork(1);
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
      out.orientation = orientation;
      if (!SetSize(out, Be16(body + 3), Be16(body + 1))) return false;
      // Huffman codes spend at least a bit on every 8 x 8 block (here half of that); arithmetic
      // codes far less, so only a loose bound holds for them.
      bool arithmetic = marker >= 0xC9;
      out.leastFileBytes = out.largestPixels / (arithmetic ? 65536 : 1024);
      // A sequential picture decodes at an eighth of its sides; a progressive one keeps every
      // coefficient (2 bytes a sample, sampled components in part) until its last scan.
      out.scalable = marker == 0xC0 || marker == 0xC1;
      out.decodeBytes = out.largestPixels * 4;
      bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      uint32_t components = bodyLength >= 6 ? body[5] : 0;
      if (progressive && components >= 1 && components <= 4 && bodyLength >= 6 + 3 * components) {
        uint32_t hMax = 1, vMax = 1, samples = 0;
        for (uint32_t c = 0; c < components; ++c) {
          uint32_t f = body[6 + 3 * c + 1];
          hMax = std::max(hMax, f >> 4);
          vMax = std::max(vMax, f & 15);
        }
        for (uint32_t c = 0; c < components; ++c) {
          uint32_t f = body[6 + 3 * c + 1];
          samples += std::max(1u, f >> 4) * std::max(1u, f & 15);
        }
        out.decodeBytes += out.largestPixels * 2 * samples / (hMax * vMax);
      } else if (progressive) {
        out.decodeBytes += out.largestPixels * 8;
      }
      out.pastBounds = progressive && !JpegScansWithinBound(d, n, at + 2 + length);
      return !out.pastBounds;
    }
    if (marker == 0xE1 && bodyLength > 6 && body[0] == 'E' && body[1] == 'x' && body[2] == 'i' && body[3] == 'f' &&
        body[4] == 0 && body[5] == 0) {
      uint32_t w = 0, h = 0;
      ReadTiffIfd(body + 6, bodyLength - 6, w, h, orientation);
    }
    at += 2 + length;
  }
  return false;
}

bool ReadBmpInfo(const unsigned char* d, size_t n, uint32_t& width, uint32_t& height) {
  if (n < 12) return false;
  uint32_t headerSize = Le32(d);
  if (headerSize == 12) {
    width = Le16(d + 4);
    height = Le16(d + 6);
    return width > 0 && height > 0;
  }
  if (headerSize < 16 || n < 12) return false;
  int32_t w = static_cast<int32_t>(Le32(d + 4)), h = static_cast<int32_t>(Le32(d + 8));
  if (w <= 0 || h == 0 || h == INT32_MIN) return false;
  width = static_cast<uint32_t>(w);
  height = static_cast<uint32_t>(h < 0 ? -h : h);
  return true;
}

// Past the sub-blocks that start at `at`, up to and with the empty one.
size_t SkipSubBlocks(const unsigned char* d, size_t n, size_t at) {
  while (at < n && d[at] != 0) at += 1 + static_cast<size_t>(d[at]);
  return at + 1;
}

// The screen and every image descriptor; each block walk is bounded by the bytes. A decoder reads
// every frame at once and keeps a byte a pixel of each.
bool ReadGif(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  if (n < 10 || !SetSize(out, Le16(d + 6), Le16(d + 8))) return false;
  uint64_t framePixels = 0;
  size_t at = 13;
  if (n >= 13 && (d[10] & 0x80)) at += 3u << ((d[10] & 7) + 1);
  // A block takes at least two bytes: the walk ends within the file.
  for (size_t guard = 0; guard < n && at < n; ++guard) {
    CountWork(1);
    if (d[at] == 0x2C) {
      if (at + 10 > n) break;
      uint32_t w = Le16(d + at + 5), h = Le16(d + at + 7);
      NoteFrame(out, w, h);
      framePixels += static_cast<uint64_t>(w) * h;
      unsigned char packed = d[at + 9];
      at += 10;
      if (packed & 0x80) at += 3u << ((packed & 7) + 1);
      at = SkipSubBlocks(d, n, at + 1);  // past the LZW code size and the codes
      continue;
    }
    if (d[at] != 0x21 || at + 2 > n) break;  // the trailer, or bytes no decoder reads
    at = SkipSubBlocks(d, n, at + 2);        // introducer and label, then sub-blocks
  }
  // A 12-bit LZW code stands for at most 4,096 pixels.
  out.leastFileBytes = std::max(out.largestPixels, framePixels) / 65536;
  out.decodeBytes = out.largestPixels * 4 + framePixels;
  return true;
}

// Every entry of the directory: the size its embedded PNG or DIB declares (a DIB head that cannot
// be read refuses the file), else, when the image lies beyond the bytes, the directory's (0 meaning
// 256). The first frame is entry 0.
bool ReadIco(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  uint32_t count = Le16(d + 4);
  if (count == 0 || 6 + 16ull * count > n) return false;
  for (uint32_t i = 0; i < count; ++i) {
    CountWork(1);
    const unsigned char* e = d + 6 + 16 * i;
    uint32_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    uint64_t offset = Le32(e + 12);
    if (offset + 24 <= n && std::equal(kPng, kPng + 8, d + offset)) {
      w = Be32(d + offset + 16);
      h = Be32(d + offset + 20);
      // The PNG's own decode at its samples' size, and the icon decoder's 32-bit copy of it.
      uint64_t pixels = static_cast<uint64_t>(w) * h;
      uint64_t bytes = pixels * (offset + 25 <= n && d[offset + 24] == 16 ? 8 : 4) + pixels * 4;
      out.decodeBytes = std::max(out.decodeBytes, bytes);
    } else if (offset + 16 <= n) {
      uint32_t bw = 0, bh = 0;
      if (!ReadBmpInfo(d + offset, static_cast<size_t>(n - offset), bw, bh)) return false;
      w = bw;
      h = bh / 2;  // the colour rows and the mask rows
      if (h == 0) h = 1;
    }
    if (w == 0 || h == 0) return false;
    if (i == 0) {
      SetSize(out, w, h);
    } else {
      NoteFrame(out, w, h);
    }
  }
  out.decodeBytes = std::max(out.decodeBytes, out.largestPixels * 4);
  out.leastFileBytes = out.largestPixels / 16384;  // as for a PNG
  return true;
}

// An uncompressed DIB holds every row (here half of them); a run-length code of two bytes paints at
// most 255 pixels (here 510); embedded codes can leave most of a picture out.
uint64_t LeastBmpBytes(const unsigned char* info, size_t n, uint32_t w, uint32_t h) {
  uint32_t headerSize = n >= 4 ? Le32(info) : 0;
  uint32_t bits = 0, compression = 0;
  if (headerSize == 12 && n >= 12) {
    bits = Le16(info + 10);
  } else if (headerSize >= 20 && n >= 20) {
    bits = Le16(info + 14);
    compression = Le32(info + 16);
  }
  bool rows = bits >= 1 && bits <= 64 && (compression == 0 || compression == 3 || compression == 6);
  if (compression == 1 || compression == 2) return static_cast<uint64_t>(w) * h / 256;
  if (!rows) return static_cast<uint64_t>(w) * h / 65536;
  uint64_t stride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
  return stride * h / 2;
}

bool ReadWebp(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  if (n < 21) return false;
  const unsigned char* chunk = d + 12;
  const unsigned char* body = d + 20;
  if (std::equal(chunk, chunk + 4, "VP8X") && n >= 30) return SetSize(out, Le24(body + 4) + 1, Le24(body + 7) + 1);
  if (std::equal(chunk, chunk + 4, "VP8L") && n >= 25 && body[0] == 0x2F) {
    uint32_t bits = Le32(body + 1);
    return SetSize(out, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (std::equal(chunk, chunk + 4, "VP8 ") && n >= 30 && body[3] == 0x9D && body[4] == 0x01 && body[5] == 0x2A) {
    return SetSize(out, Le16(body + 6) & 0x3FFF, Le16(body + 8) & 0x3FFF);
  }
  return false;
}

}  // namespace

ImageFormat ImageFormatOf(const unsigned char* d, size_t n) {
  if (!d) return kImageFormatUnknown;
  if (n >= 8 && std::equal(kPng, kPng + 8, d)) return kImageFormatPng;
  if (n >= 4 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') return kImageFormatGif;
  if (n >= 2 && d[0] == 'B' && d[1] == 'M') return kImageFormatBmp;
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xD8) return kImageFormatJpeg;
  if (n >= 4 && ((d[0] == 'I' && d[1] == 'I' && d[2] == 42 && d[3] == 0) ||
                 (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && d[3] == 42))) {
    return kImageFormatTiff;
  }
  // An icon or cursor directory with at least one entry (an uncompressed TGA starts 00 00 02 00 too,
  // followed by a colour-map length of 0).
  if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && Le16(d + 4) > 0) {
    return kImageFormatIco;
  }
  if (n >= 16 && std::equal(d, d + 4, "RIFF") && std::equal(d + 8, d + 12, "WEBP")) return kImageFormatWebp;
  return kImageFormatUnknown;
}

bool ReadImageHeader(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  bool ok = ReadFormatHeader(d, n, out);
  if (out.decodeBytes == 0) out.decodeBytes = out.largestPixels * 4;
  return ok;
}

namespace {

bool ReadFormatHeader(const unsigned char* d, size_t n, ImageHeaderInfo& out) {
  out = ImageHeaderInfo();
  out.format = ImageFormatOf(d, n);
  switch (out.format) {
    case kImageFormatPng: {
      if (n < 24 || !(d[12] == 'I' && d[13] == 'H' && d[14] == 'D' && d[15] == 'R')) return false;
      uint32_t w = Be32(d + 16), h = Be32(d + 20);
      // At least a bit a pixel, deflated at most 1,032 to 1 (here half of that).
      out.leastFileBytes = static_cast<uint64_t>(w) * h / 16384;
      bool ok = SetSize(out, w, h) && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF;
      out.decodeBytes = out.largestPixels * (n > 24 && d[24] == 16 ? 8 : 4);
      out.pastBounds = !PngChunksWithinBounds(d, n);
      return ok && !out.pastBounds;
    }
    case kImageFormatGif:
      return ReadGif(d, n, out);
    case kImageFormatBmp: {
      uint32_t w = 0, h = 0;
      if (!(n >= 26 && ReadBmpInfo(d + 14, n - 14, w, h) && SetSize(out, w, h))) return false;
      out.leastFileBytes = LeastBmpBytes(d + 14, n - 14, w, h);
      return true;
    }
    case kImageFormatJpeg:
      return n >= 4 && ReadJpeg(d, n, out);
    case kImageFormatTiff: {
      uint32_t w = 0, h = 0, bits = 8;
      bool ok = ReadTiffIfd(d, n, w, h, out.orientation, &bits) && SetSize(out, w, h);
      out.decodeBytes = out.largestPixels * (bits > 8 ? 8 : 4);
      return ok;
    }
    case kImageFormatIco:
      return ReadIco(d, n, out);
    case kImageFormatWebp:
      return ReadWebp(d, n, out);
    case kImageFormatUnknown:
      break;
  }
  return false;
}

}  // namespace

bool WithinPictureBudget(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= kPictureSideLimit && height <= kPictureSideLimit &&
         static_cast<uint64_t>(width) * height <= kPicturePixelLimit;
}

bool WithinDecodeBudget(uint32_t width, uint32_t height) {
  return WithinPictureBudget(width, height) && static_cast<uint64_t>(width) * height * 4 <= kDecodeByteBudget;
}

PictureDecodePlan PlanForHeader(const ImageHeaderInfo& info) {
  // The chain fits a whole decode through one more full-size 32-bit copy.
  if (info.decodeBytes + info.largestPixels * 4 <= kDecodeChainBudget) return kDecodeWhole;
  return info.scalable ? kDecodeScaledOnly : kDecodeTooLarge;
}

PictureDecodePlan PlanPictureDecode(const unsigned char* data, size_t size) {
  if (!PictureMayBeDecoded(data, size)) return kDecodeRefused;
  ImageHeaderInfo info;
  return ReadImageHeader(data, size, info) ? PlanForHeader(info) : kDecodeWhole;
}

bool PictureMayBeDecoded(const unsigned char* data, size_t size) {
  if (ImageFormatOf(data, size) == kImageFormatTiff && !TiffStructureIsSound(data, size)) return false;
  ImageHeaderInfo info;
  if (ReadImageHeader(data, size, info)) {
    return info.largestSide <= kPictureSideLimit && info.largestPixels <= kPicturePixelLimit &&
           size >= info.leastFileBytes;
  }
  return info.format == kImageFormatUnknown;
}
