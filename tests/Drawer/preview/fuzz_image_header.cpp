#include <cstddef>
#include <cstdint>

#include "Drawer/preview/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageHeaderInfo info;
  ReadImageHeader(data, size, info);
  PictureMayBeDecoded(data, size);
  return 0;
}
