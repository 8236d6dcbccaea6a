// Any bytes as a dialog-history value and as its order list: an accepted ID list must lie inside
// the value and end with its zero-size terminator there, and the text of each drive or file-system
// item must end inside its item, and a delegate item's wrapped item and class ids inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Drawer/core/history_rules.h"
#include "tests/support/fuzz_work_budget.h"

namespace {

// A zero byte (a zero unit when `wide`) within [from, end) of the item.
bool EndsInside(const uint8_t* item, size_t from, size_t end, bool wide) {
  for (size_t i = from; i + (wide ? 1 : 0) < end; i += wide ? 2 : 1) {
    if (item[i] == 0 && (!wide || item[i + 1] == 0)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  size_t offset = 0;
  if (DialogMruIdListOffset(data, size, &offset)) {
    size_t at = offset;
    for (;;) {
      if (at + 2 > size) abort();
      size_t cb = static_cast<size_t>(data[at]) | static_cast<size_t>(data[at + 1]) << 8;
      if (cb == 0) break;
      if (cb < 3 || cb > size - at) abort();
      const uint8_t* item = data + at;
      uint8_t kind = item[2] & 0x70;
      if (item[2] == 0x1F || item[2] == 0x2E) {
        if (cb < 20) abort();
      } else if (item[2] == 0x74) {
        // the wrapped item's size, its name and both class ids lie inside the item
        if (cb < 12) abort();
        size_t n = static_cast<size_t>(item[10]) | static_cast<size_t>(item[11]) << 8;
        if (n < 13 || 12 + n + 34 > cb || !EndsInside(item + 12, 12, n, (item[12] & 0x04) != 0)) abort();
      } else if (kind == 0x20) {
        if (!EndsInside(item, 3, cb, false)) abort();
      } else if (kind == 0x30) {
        if (!EndsInside(item, 14, cb, (item[2] & 0x04) != 0)) abort();
      } else {
        abort();  // a kind the shell is never handed
      }
      at += cb;
    }
  }
  if (DialogMruOrder(data, size, 64).size() > 64) abort();
  return 0;
}
