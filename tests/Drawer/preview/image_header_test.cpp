// Picture sizes and the EXIF orientation read from the first bytes of a file.
#include <gtest/gtest.h>

#include <string>

#include "Drawer/preview/image_header.h"

namespace {

std::string Be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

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

}  // namespace
