// Picture sizes and the EXIF orientation read from the first bytes of a file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "Drawer/preview/image_header.h"

namespace {

std::string Be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string Be32(unsigned v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

std::string Png(unsigned w, unsigned h, unsigned bitDepth = 8) {
  return std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + Be32(w) + Be32(h) +
         std::string(1, static_cast<char>(bitDepth)) + std::string("\x06\0\0\0", 4);
}
// A bitmap file head with a 40-byte info header; h may be negative (top-down).
std::string Bmp(unsigned w, int h) {
  return "BM" + std::string(12, '\0') + Le32(40) + Le32(w) + Le32(static_cast<unsigned>(h)) + Le16(1) + Le16(24) +
         std::string(24, '\0');
}
// A little-endian TIFF whose first IFD holds width and height as LONGs (SHORTs when `shorts`) and
// the orientation.
std::string Tiff(unsigned w, unsigned h, unsigned orientation, bool shorts) {
  auto entry = [&](unsigned tag, unsigned v) {
    return Le16(tag) + Le16(shorts || tag == 274 ? 3 : 4) + Le32(1) + (shorts || tag == 274 ? Le16(v) + Le16(0) : Le32(v));
  };
  return std::string("II\x2A\0", 4) + Le32(8) + Le16(3) + entry(256, w) + entry(257, h) + entry(274, orientation) +
         Le32(0);
}
// An icon directory of the given entry sizes (0 is 256); `embedded` puts a PNG head of w × h behind
// the first entry.
std::string Ico(const std::vector<std::pair<unsigned, unsigned>>& sizes, unsigned pngW = 0, unsigned pngH = 0) {
  std::string ico = std::string("\0\0\1\0", 4) + Le16(static_cast<unsigned>(sizes.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(sizes.size());
  for (auto [w, h] : sizes) {
    ico += std::string(1, static_cast<char>(w)) + std::string(1, static_cast<char>(h)) + std::string(2, '\0') + Le16(1) +
           Le16(32) + Le32(40) + Le32(offset);
  }
  if (pngW) ico += Png(pngW, pngH);
  return ico;
}
std::string Webp(const char* chunk, const std::string& body) {
  return "RIFF" + Le32(static_cast<unsigned>(12 + body.size())) + "WEBP" + chunk + Le32(static_cast<unsigned>(body.size())) + body;
}

// A JPEG head: SOI, an Exif APP1 whose IFD0 holds `orientation` (0: no APP1), a comment, SOF0.
std::string Jpeg(unsigned w, unsigned h, unsigned orientation, bool bigEndian) {
  std::string jpeg = "\xFF\xD8";
  if (orientation) {
    std::string tiff = bigEndian ? std::string("MM\0\x2A\0\0\0\x08", 8) : std::string("II\x2A\0\x08\0\0\0", 8);
    auto u16 = [&](unsigned v) { return bigEndian ? Be16(v) : Le16(v); };
    tiff += u16(2);                                            // two entries
    tiff += u16(0x0112 + 1) + u16(3) + (bigEndian ? std::string("\0\0\0\1", 4) : std::string("\1\0\0\0", 4)) +
            u16(7) + u16(0);                                   // some other tag first
    tiff += u16(274) + u16(3) + (bigEndian ? std::string("\0\0\0\1", 4) : std::string("\1\0\0\0", 4)) +
            u16(orientation) + u16(0);
    std::string body = std::string("Exif\0\0", 6) + tiff;
    jpeg += "\xFF\xE1" + Be16(static_cast<unsigned>(body.size() + 2)) + body;
  }
  jpeg += "\xFF\xFE" + Be16(5) + "abc";
  jpeg += "\xFF\xC0" + Be16(17) + std::string("\x08", 1) + Be16(h) + Be16(w) + std::string(10, '\x01');
  return jpeg;
}

ImageHeaderInfo Read(const std::string& bytes, bool* ok = nullptr) {
  ImageHeaderInfo info;
  bool r = ReadImageHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), info);
  if (ok) *ok = r;
  return info;
}

TEST(ImageHeader, FormatsAndSizes) {
  std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string("\0\0\x01\x90", 4) +
                    std::string("\0\0\x01\x2C", 4);
  bool ok = false;
  ImageHeaderInfo i = Read(png, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(i.width, 400u);
  EXPECT_EQ(i.height, 300u);
  i = Read("GIF89a" + Le16(640) + Le16(480), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(i.width, 640u);
  std::string bmp = "BM" + std::string(12, '\0') + Le32(40) + Le32(30) + Le32(static_cast<unsigned>(-20));
  i = Read(bmp, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(i.width, 30u);
  EXPECT_EQ(i.height, 20u);  // a top-down bitmap
  i = Read(Jpeg(6000, 4000, 0, false), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(i.width, 6000u);
  EXPECT_EQ(i.height, 4000u);
  EXPECT_EQ(i.orientation, 1);
}

TEST(ImageHeader, ExifOrientationInEitherByteOrder) {
  for (bool big : {false, true}) {
    for (unsigned o : {1u, 3u, 6u, 8u, 9u}) {
      ImageHeaderInfo i = Read(Jpeg(40, 20, o, big));
      EXPECT_EQ(i.orientation, o <= 8 ? static_cast<int>(o) : 1) << o << " big-endian " << big;
      EXPECT_EQ(i.width, 40u);
    }
  }
}

TEST(ImageHeader, TruncatedAndForeignBytesAreRefused) {
  std::string jpeg = Jpeg(40, 20, 6, false);
  for (size_t cut = 0; cut < jpeg.size(); ++cut) {
    bool ok = true;
    Read(jpeg.substr(0, cut), &ok);
    EXPECT_FALSE(ok) << cut;
  }
  std::string zeroSize = Jpeg(0, 20, 0, false);
  bool ok = true;
  Read(zeroSize, &ok);
  EXPECT_FALSE(ok);
  Read("PK\x03\x04 not a picture", &ok);
  EXPECT_FALSE(ok);
  Read(std::string("\xFF\xD8\xFF\xDA\0\x02", 6), &ok);  // a scan before any frame header
  EXPECT_FALSE(ok);
}

bool MayDecode(const std::string& bytes) {
  return PictureMayBeDecoded(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
// The head followed by as many bytes as a real file of that size would at least hold.
std::string Filled(const std::string& head, size_t bytes) { return head + std::string(bytes, '\x55'); }

struct SizeCase {
  const char* what;
  std::string bytes;
  unsigned width, height;
  int orientation;
};

TEST(ImageHeader, EveryFormatGivesItsFirstFrameSize) {
  std::string gifFrame = "GIF89a" + Le16(20) + Le16(10) + std::string("\0\0\0", 3) +
                         std::string("\x21\xF9\x04\0\0\0\0\0", 8) + "\x2C" + Le16(0) + Le16(0) + Le16(20) + Le16(10) +
                         std::string("\0", 1);
  std::string vp8 = std::string("\0\0\0\x9D\x01\x2A", 6) + Le16(320) + Le16(240);
  std::string vp8l = "\x2F" + Le32((639u) | (479u << 14));
  std::string vp8x = std::string(4, '\0') + Le16(1919) + std::string(1, '\0') + Le16(1079) + std::string(1, '\0');
  std::string ico = Ico({{16, 16}, {0, 0}});
  std::string os2 = "BM" + std::string(12, '\0') + Le32(12) + Le16(33) + Le16(17) + Le16(1) + Le16(24) + std::string(8, '\0');
  const SizeCase cases[] = {
      {"png", Png(400, 300), 400, 300, 1},
      {"gif with a frame", gifFrame, 20, 10, 1},
      {"bmp bottom-up", Bmp(30, 20), 30, 20, 1},
      {"bmp top-down", Bmp(30, -20), 30, 20, 1},
      {"bmp core header", os2, 33, 17, 1},
      {"jpeg", Jpeg(6000, 4000, 6, false), 6000, 4000, 6},
      {"tiff longs", Tiff(3000, 2000, 6, false), 3000, 2000, 6},
      {"tiff shorts", Tiff(640, 480, 1, true), 640, 480, 1},
      {"ico, first entry", ico, 16, 16, 1},
      {"ico with a png inside", Ico({{0, 0}}, 512, 384), 512, 384, 1},
      {"webp lossy", Webp("VP8 ", vp8), 320, 240, 1},
      {"webp lossless", Webp("VP8L", vp8l), 640, 480, 1},
      {"webp extended", Webp("VP8X", vp8x), 1920, 1080, 1},
  };
  for (const SizeCase& c : cases) {
    bool ok = false;
    ImageHeaderInfo i = Read(c.bytes, &ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(i.width, c.width) << c.what;
    EXPECT_EQ(i.height, c.height) << c.what;
    EXPECT_EQ(i.orientation, c.orientation) << c.what;
    // Header-only bytes stand for a whole file only once they are as long as it would be.
    EXPECT_TRUE(MayDecode(i.leastFileBytes > c.bytes.size() ? Filled(c.bytes, i.leastFileBytes) : c.bytes)) << c.what;
  }
}

TEST(ImageHeader, AbsurdSizesAreRefusedBeforeAnyCodec) {
  std::string gifBigFrame = "GIF89a" + Le16(10) + Le16(10) + std::string("\0\0\0", 3) + "\x2C" + Le16(0) + Le16(0) +
                            Le16(65535) + Le16(65535) + std::string("\0", 1);
  const std::pair<const char*, std::string> refused[] = {
      {"bmp 0x40000000 x 1", Bmp(0x40000000u, 1)},
      {"bmp 65536 x 65536", Bmp(65536, 65536)},
      {"bmp 300 x 0x80000000", Bmp(300, INT32_MIN)},
      {"bmp 300 x 0x7FFFFFFF", Bmp(300, 0x7FFFFFFF)},
      {"bmp 0 wide", Bmp(0, 10)},
      {"png 65536 x 1", Png(65536, 1)},
      {"png 20000 x 20000", Png(20000, 20000)},
      {"png 0xFFFFFFFF x 1", Png(0xFFFFFFFFu, 1)},
      {"jpeg 65535 x 65535", Jpeg(65535, 65535, 0, false)},
      {"jpeg without a frame header", Jpeg(40, 20, 6, false).substr(0, 30)},
      {"tiff 100000 x 10", Tiff(100000, 10, 1, false)},
      {"tiff 40000 x 40000", Tiff(40000, 40000, 1, false)},
      {"tiff without a height", std::string("II\x2A\0", 4) + Le32(8) + Le16(1) + Le16(256) + Le16(3) + Le32(1) + Le32(9)},
      {"tiff whose directory lies outside", std::string("II\x2A\0", 4) + Le32(0xFFFFFFF0u)},
      {"gif 65535 x 65535", "GIF89a" + Le16(65535) + Le16(65535) + std::string("\0\0\0", 3)},
      {"gif frame larger than its screen", gifBigFrame},
      {"ico with a huge png inside", Ico({{16, 16}}, 70000, 70000)},
      {"ico directory cut short", Ico({{16, 16}, {32, 32}}).substr(0, 30)},
      {"webp 65536 x 131072", Webp("VP8X", std::string(4, '\0') + Le16(0xFFFF) + std::string(1, '\0') + Le16(0xFFFF) + std::string(1, '\x01'))},
  };
  for (const auto& [what, bytes] : refused) {
    EXPECT_FALSE(MayDecode(bytes)) << what;
  }
  // The second entry's DIB declares 0x10000 × 0x20000 (its height counts the mask rows too).
  std::string ico = Ico({{16, 16}, {32, 32}});
  unsigned second = static_cast<unsigned>(ico.size());
  ico.replace(6 + 12, 4, Le32(0xFFFFFFu));  // the first entry's image lies outside: its directory size counts
  ico.replace(6 + 16 + 12, 4, Le32(second));
  ico += Le32(40) + Le32(0x10000) + Le32(0x40000) + Le16(1) + Le16(32);
  EXPECT_FALSE(MayDecode(ico));
  // A DIB head of 32 × 0x80000000 behind a directory that says 32 × 32.
  std::string icoBadDib = Ico({{32, 32}}) + Le32(40) + Le32(32) + Le32(0x80000000u) + Le16(1) + Le16(32);
  EXPECT_FALSE(MayDecode(icoBadDib));
  icoBadDib.replace(icoBadDib.size() - 8, 4, Le32(64));
  EXPECT_TRUE(MayDecode(icoBadDib));
  // Within the budget: a panorama of 60,000 × 4,000 and a format the reader does not know.
  EXPECT_TRUE(MayDecode(Filled(Png(60000, 4000), 64 * 1024)));
  EXPECT_TRUE(MayDecode("DDS " + std::string(120, '\0')));
  std::string tga = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0", 12) + Le16(0xFFFF) + Le16(0xFFFF) + "\x20\x08";
  EXPECT_EQ(ImageFormatOf(reinterpret_cast<const unsigned char*>(tga.data()), tga.size()), kImageFormatUnknown);
  EXPECT_TRUE(MayDecode(tga));  // left to its codec, whose frame size is checked
  EXPECT_TRUE(WithinPictureBudget(16384, 16384));
  EXPECT_FALSE(WithinPictureBudget(16384, 16385));
  EXPECT_FALSE(WithinPictureBudget(65536, 1));
}

// A small file that declares a large picture cannot hold it: each format's codes describe at most
// so many pixels a byte. Files as small as real pictures of the size can be still pass.
TEST(ImageHeader, SizesTheFileCannotHoldAreRefused) {
  std::string arithmetic = Jpeg(16384, 16384, 0, false);
  arithmetic[arithmetic.size() - 18] = '\xC9';  // SOF9: arithmetic codes
  std::string rle = Bmp(16384, 16384);
  rle.replace(14 + 16, 4, Le32(1));  // BI_RLE8
  std::string bmp1 = Bmp(8192, 8192);
  bmp1.replace(14 + 14, 2, Le16(1));  // 1 bit a pixel
  struct FillCase {
    const char* what;
    std::string head;
    size_t refused, passed;  // a file of this many bytes after the head is refused, passes
  };
  const FillCase cases[] = {
      {"jpeg 16384 x 16384 in 726 bytes", Jpeg(16384, 16384, 0, false), 700, 256 * 1024},
      {"jpeg 6000 x 4000 (a plain photo is larger than 24 KB)", Jpeg(6000, 4000, 1, false), 10 * 1024, 24 * 1024},
      {"jpeg with arithmetic codes", arithmetic, 2 * 1024, 4 * 1024},
      {"png 16384 x 16384", Png(16384, 16384), 8 * 1024, 16 * 1024},
      {"png 60000 x 4000", Png(60000, 4000), 7 * 1024, 15 * 1024},
      {"bmp 30 x 20, 24 bits", Bmp(30, 20), 400, 920},
      {"bmp 8192 x 8192, 1 bit", bmp1, 2 * 1024 * 1024, 4 * 1024 * 1024},
      {"bmp run-length coded (6 KB cannot paint 16384 x 16384)", rle, 6 * 1024, 1100 * 1024},
      {"gif 16384 x 16384", "GIF89a" + Le16(16384) + Le16(16384) + std::string("\0\0\0", 3), 2 * 1024, 4 * 1024},
      {"ico with a png of 16384 x 16384", Ico({{0, 0}}, 16384, 16384), 8 * 1024, 16 * 1024},
  };
  for (const FillCase& c : cases) {
    EXPECT_FALSE(MayDecode(Filled(c.head, c.refused))) << c.what;
    EXPECT_TRUE(MayDecode(Filled(c.head, c.passed))) << c.what;
    EXPECT_GT(Read(c.head).leastFileBytes, 0u) << c.what;
  }
  // Formats whose codes can hold a plain picture in a few bytes are left to the decode budget.
  EXPECT_TRUE(MayDecode(Tiff(16384, 16384, 1, false)));
  EXPECT_TRUE(MayDecode(Webp("VP8L", "\x2F" + Le32(16383u | (16383u << 14)))));
}

// A frame header of `marker` (0xC0 baseline, 0xC2 progressive) with components of the given
// sampling factors (0x22 is 2 x 2).
std::string JpegFrame(unsigned marker, unsigned w, unsigned h, const std::vector<unsigned>& factors) {
  std::string body = "\x08" + Be16(h) + Be16(w) + std::string(1, static_cast<char>(factors.size()));
  for (size_t c = 0; c < factors.size(); ++c) {
    body += std::string(1, static_cast<char>(c + 1)) + std::string(1, static_cast<char>(factors[c])) + std::string(1, '\0');
  }
  return std::string("\xFF\xD8\xFF", 3) + std::string(1, static_cast<char>(marker)) +
         Be16(static_cast<unsigned>(body.size() + 2)) + body;
}
std::string TiffBits(unsigned w, unsigned h, unsigned bits) {
  std::string t = Tiff(w, h, 1, false);
  // A fourth entry, BitsPerSample as one SHORT, in place of the next-IFD offset.
  t.replace(8, 2, Le16(4));
  t.replace(t.size() - 4, 4, Le16(258) + Le16(3) + Le32(1) + Le16(bits) + Le16(0) + Le32(0));
  return t;
}
// A GIF of a 64 x 64 screen and frame, then `frames` frames of side x side, each with a few codes.
std::string GifFrames(unsigned frames, unsigned side) {
  auto frame = [](unsigned w, unsigned h) {
    return "\x2C" + Le16(0) + Le16(0) + Le16(w) + Le16(h) + std::string("\0\x08\x03\x01\x02\x03\0", 7);
  };
  std::string gif = "GIF89a" + Le16(64) + Le16(64) + std::string("\0\0\0", 3) + frame(64, 64);
  for (unsigned i = 0; i < frames; ++i) gif += std::string("\x21\xF9\x04\0\0\0\0\0", 8) + frame(side, side);
  return gif + "\x3B";
}

PictureDecodePlan Plan(const std::string& bytes) {
  return PlanPictureDecode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// A picture whose full decode would pass 256 MB is decoded only reduced by a codec that can, else
// refused as too large; the bytes count at their real size, every GIF frame counts.
TEST(ImageHeader, DecodeBudgetPlansEachPicture) {
  const size_t kB = 1024, MB = 1024 * 1024;
  std::string rle = Bmp(16384, 16384);
  rle.replace(14 + 16, 4, Le32(1));  // BI_RLE8
  std::string rle4 = Bmp(4000, 4000);
  rle4.replace(14 + 16, 4, Le32(2));  // BI_RLE4
  const struct {
    const char* what;
    std::string bytes;
    PictureDecodePlan plan;
  } cases[] = {
      {"png 8192 x 8192 (64 megapixels, and a copy as large)", Filled(Png(8192, 8192), 8 * kB), kDecodeTooLarge},
      {"png 7000 x 7000", Filled(Png(7000, 7000), 8 * kB), kDecodeTooLarge},
      {"png 8192 x 8193", Filled(Png(8192, 8193), 8 * kB), kDecodeTooLarge},
      {"png 16384 x 16384", Filled(Png(16384, 16384), 1100 * kB), kDecodeTooLarge},
      {"png 6000 x 6000", Filled(Png(6000, 6000), 8 * kB), kDecodeWhole},
      {"png 6000 x 6000 of 16-bit samples", Filled(Png(6000, 6000, 16), 8 * kB), kDecodeTooLarge},
      {"jpeg 6000 x 4000", Filled(JpegFrame(0xC0, 6000, 4000, {0x22, 0x11, 0x11}), 64 * kB), kDecodeWhole},
      {"jpeg 16384 x 16384", Filled(JpegFrame(0xC0, 16384, 16384, {0x22, 0x11, 0x11}), 3 * MB), kDecodeScaledOnly},
      {"progressive jpeg 6000 x 4000", Filled(JpegFrame(0xC2, 6000, 4000, {0x22, 0x11, 0x11}), 64 * kB), kDecodeWhole},
      {"progressive jpeg 7000 x 6000 of full colour samples",
       Filled(JpegFrame(0xC2, 7000, 6000, {0x11, 0x11, 0x11}), 64 * kB), kDecodeTooLarge},
      {"progressive jpeg 12000 x 12000", Filled(JpegFrame(0xC2, 12000, 12000, {0x22, 0x11, 0x11}), 800 * kB),
       kDecodeTooLarge},
      {"tiff 6000 x 6000", TiffBits(6000, 6000, 8), kDecodeWhole},
      {"tiff 6000 x 6000 of 16-bit samples", TiffBits(6000, 6000, 16), kDecodeTooLarge},
      {"tiff 16384 x 16384", TiffBits(16384, 16384, 8), kDecodeTooLarge},
      {"rle8 bmp 16384 x 16384 of 6 KB", Filled(rle, 6 * kB), kDecodeRefused},
      {"rle8 bmp 16384 x 16384 of 1.1 MB", Filled(rle, 1100 * kB), kDecodeTooLarge},
      {"rle4 bmp 4000 x 4000 of 70 KB", Filled(rle4, 70 * kB), kDecodeWhole},
      {"gif of 3 frames of 4096 x 4096", Filled(GifFrames(3, 4096), 2 * kB), kDecodeWhole},
      {"gif of 100 frames of 4096 x 4096 after a small first", Filled(GifFrames(100, 4096), 30 * kB),
       kDecodeTooLarge},
      {"a format the reader does not know", "DDS " + std::string(120, '\0'), kDecodeWhole},
  };
  for (const auto& c : cases) EXPECT_EQ(Plan(c.bytes), c.plan) << c.what;
  // The GIF's later frames count in its least size too: 100 frames of 4096 x 4096 are no 2 KB file.
  EXPECT_EQ(Plan(Filled(GifFrames(100, 4096), 2 * kB)), kDecodeRefused);
  EXPECT_EQ(Read(GifFrames(100, 4096)).largestSide, 4096u);
  EXPECT_TRUE(WithinDecodeBudget(8192, 8192));
  EXPECT_FALSE(WithinDecodeBudget(8192, 8193));
  EXPECT_FALSE(WithinDecodeBudget(65536, 1));
}

// What lies around the pixels, where a codec spends memory and time no declared size shows, is
// bounded: chunks before a PNG's data, what its text and profile chunks inflate to, a progressive
// JPEG's scans; an icon's embedded PNG counts at its samples' size with the icon decoder's copy.
std::string PngChunk(const char* type, const std::string& data) {
  return Be32(static_cast<unsigned>(data.size())) + type + data + std::string(4, '\0');
}
std::string Deflated(size_t bytes) {
  std::string plain(bytes, 'a');
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(plain.data()),
           static_cast<uLong>(plain.size()));
  out.resize(size);
  return out;
}
std::string PngWith(const std::string& chunks) {
  return Png(1, 1) + std::string(4, '\0') + chunks + PngChunk("IDAT", Deflated(2)) + PngChunk("IEND", "");
}
std::string ProgressiveScans(unsigned scans) {
  std::string jpeg = JpegFrame(0xC2, 64, 64, {0x11});
  std::string scan = std::string("\xFF\xDA\x00\x08\x01\x01\x00\x01\x3F\x00", 10) + std::string(6, '\x12') + "\xFF\x00";
  for (unsigned i = 0; i < scans; ++i) jpeg += scan;
  return jpeg + "\xFF\xD9";
}

TEST(ImageHeader, WhatLiesAroundThePixelsIsBounded) {
  const size_t kB = 1024, MB = 1024 * 1024;
  std::string empty, texts, bigIntl;
  for (int i = 0; i < 1000; ++i) empty += PngChunk("prVt", "");
  for (int i = 0; i < 3; ++i) texts += PngChunk("zTXt", std::string("Comment\0\0", 9) + Deflated(6 * MB));
  bigIntl = PngChunk("iTXt", std::string("Comment\0\1\0en\0\0", 14) + Deflated(17 * MB));
  const struct {
    const char* what;
    std::string bytes;
    PictureDecodePlan plan;
  } cases[] = {
      {"png of 1,000 empty chunks before its data", PngWith(empty), kDecodeWhole},
      {"png of 1,025 empty chunks before its data", PngWith(empty + empty.substr(0, 25 * 12)), kDecodeRefused},
      {"png of one zTXt of 6 MB", PngWith(texts.substr(0, texts.size() / 3)), kDecodeWhole},
      {"png of three zTXt of 6 MB", PngWith(texts), kDecodeRefused},
      {"png of an iTXt of 17 MB", PngWith(bigIntl), kDecodeRefused},
      {"png of an uncompressed iTXt", PngWith(PngChunk("iTXt", std::string("Comment\0\0\0en\0\0", 14) + "text")),
       kDecodeWhole},
      {"png of an iCCP of 17 MB", PngWith(PngChunk("iCCP", std::string("icc\0\0", 5) + Deflated(17 * MB))),
       kDecodeRefused},
      {"progressive jpeg of 1,000 scans", ProgressiveScans(1000), kDecodeWhole},
      {"progressive jpeg of 1,001 scans", ProgressiveScans(1001), kDecodeRefused},
      {"icon of a 4700 x 4700 png", Filled(Ico({{0, 0}}) + Png(4700, 4700), 8 * kB), kDecodeWhole},
      {"icon of a 4700 x 4700 png of 16-bit samples", Filled(Ico({{0, 0}}) + Png(4700, 4700, 16), 8 * kB),
       kDecodeTooLarge},
      {"icon of an 8000 x 8000 png", Filled(Ico({{0, 0}}) + Png(8000, 8000), 8 * kB), kDecodeTooLarge},
  };
  for (const auto& c : cases) EXPECT_EQ(Plan(c.bytes), c.plan) << c.what;
  // A file's first bytes: a walk that runs off them is no refusal.
  std::string head = PngWith(texts.substr(0, texts.size() / 3) + empty);
  EXPECT_EQ(Plan(head.substr(0, head.size() / 2)), kDecodeWhole);
}

}  // namespace
