// Pixel size and EXIF orientation from the first bytes of a picture file (PNG, GIF, BMP, JPEG),
// so a card can be laid out without decoding the picture.
#pragma once
#include <cstddef>
#include <cstdint>

struct ImageHeaderInfo {
  uint32_t width = 0, height = 0;  // as stored
  int orientation = 1;             // EXIF orientation of a JPEG, 1 for the others
};

// How much of the file the reader looks at.
const size_t kImageHeaderBytes = 256 * 1024;

// False when the bytes are none of the known formats or the size is not within them.
bool ReadImageHeader(const unsigned char* data, size_t size, ImageHeaderInfo& out);
