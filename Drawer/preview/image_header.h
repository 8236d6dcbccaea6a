// Pixel size and EXIF orientation from the first bytes of a picture file (PNG, GIF, BMP, JPEG,
// TIFF, ICO and WebP), so a card can be laid out and an absurd size refused without decoding.
#pragma once
#include <cstddef>
#include <cstdint>

enum ImageFormat : int {
  kImageFormatUnknown = 0,
  kImageFormatPng,
  kImageFormatGif,
  kImageFormatBmp,
  kImageFormatJpeg,
  kImageFormatTiff,
  kImageFormatIco,
  kImageFormatWebp
};

struct ImageHeaderInfo {
  ImageFormat format = kImageFormatUnknown;
  uint32_t width = 0, height = 0;  // of the first frame, as stored
  int orientation = 1;             // EXIF orientation of a JPEG or a TIFF, 1 for the others
  // The widest side and the most pixels any frame the reader saw declares.
  uint32_t largestSide = 0;
  uint64_t largestPixels = 0;
  // The fewest bytes a real file of this format declaring these frames holds: its codes cannot
  // describe more pixels per byte (0 for the formats that can code a plain picture in next to nothing).
  uint64_t leastFileBytes = 0;
  // The memory a codec's full decode takes at most: the largest frame at its samples' real size (8
  // bytes a pixel for 16-bit samples, else 4), with what the codec holds besides (every frame of a
  // GIF, read at once; the coefficients of a progressive JPEG).
  uint64_t decodeBytes = 0;
  // The codec can decode the picture at a reduced size without the full one (a sequential JPEG).
  bool scalable = false;
  // The bytes read so far pass a bound of what lies around the pixels (the read then fails).
  bool pastBounds = false;
};

// The most a whole decode and the chain's full-size 32-bit copy of it may take together.
const uint64_t kDecodeChainBudget = 288ull << 20;

// How much of the file the reader looks at when it is not given the whole file.
const size_t kImageHeaderBytes = 256 * 1024;

// The most a picture may declare and still be handed to a codec.
const uint32_t kPictureSideLimit = 65535;
const uint64_t kPicturePixelLimit = 1ull << 28;

// The most memory one picture's decode may take: 64 megapixels at 4 bytes.
const uint64_t kDecodeByteBudget = 256ull << 20;

// Bounds of what lies around the pixels, where codecs spend memory and time no size shows: the
// chunks of a PNG before its first IDAT and what its zTXt, iTXt and iCCP chunks inflate to
// together, and the scans of a progressive JPEG. A picture past one is refused.
const uint32_t kPngChunksBeforeData = 1024;
const uint64_t kPngInflatedTextMax = 16ull << 20;
const uint32_t kJpegProgressiveScansMax = 1000;

// How a picture may be decoded: not at all (its bytes are unsound), whole, only through the codec's
// own reduced decode, or not as it is too large to preview.
enum PictureDecodePlan : int { kDecodeRefused = 0, kDecodeWhole, kDecodeScaledOnly, kDecodeTooLarge };

// The format by its signature alone.
ImageFormat ImageFormatOf(const unsigned char* data, size_t size);

// False when the bytes are none of the known formats or the size is not within them.
bool ReadImageHeader(const unsigned char* data, size_t size, ImageHeaderInfo& out);

// A width × height within both limits (and neither side 0).
bool WithinPictureBudget(uint32_t width, uint32_t height);
// Within both limits, and its 32 bpp pixels within the decode budget.
bool WithinDecodeBudget(uint32_t width, uint32_t height);

// Whether a codec may see these bytes (the whole file): a known format must declare a readable size
// within the budget for every frame the reader finds, and one the file is large enough to hold, and
// a TIFF a sound IFD structure; a format the reader does not know is left to the codec, whose frame
// size the caller checks with WithinPictureBudget.
bool PictureMayBeDecoded(const unsigned char* data, size_t size);

// The plan for a header read (of the whole file or its first bytes): whole when the decode and the
// chain's full-size 32-bit copy together stay within the decode budget,
// else only reduced by a codec that scales, else too large.
PictureDecodePlan PlanForHeader(const ImageHeaderInfo& info);
// The plan for the whole file: refused unless PictureMayBeDecoded, whole for a format the reader
// does not know (its codec's frame size is held to WithinDecodeBudget), else PlanForHeader.
PictureDecodePlan PlanPictureDecode(const unsigned char* data, size_t size);
