// Any bytes as a dialog-history value and as its order list: an accepted ID list must lie inside
// the value and end with its zero-size terminator there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Drawer/core/history_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t offset = 0;
  if (DialogMruIdListOffset(data, size, &offset)) {
    size_t at = offset;
    for (;;) {
      if (at + 2 > size) abort();
      size_t cb = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
      if (cb == 0) break;
      if (cb < 2 || cb > size - at) abort();
      at += cb;
    }
  }
  if (DialogMruOrder(data, size, 64).size() > 64) abort();
  return 0;
}
