/*
 * Runs arbitrary bytes through the picture header reader, then the decode check, within a work
 * budget.
 */
#include <cstddef>
#include <cstdint>

#include "Drawer/preview/image_header.h"
#include "tests/support/fuzz_work_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  ImageHeaderInfo info;
  ReadImageHeader(data, size, info);
  PictureMayBeDecoded(data, size);
  return 0;
}
