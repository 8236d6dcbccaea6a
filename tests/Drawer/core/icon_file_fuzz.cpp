// Any bytes as a named icon file: the check reads only inside them and ends.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Drawer/core/icon_file_check.h"
#include "tests/support/fuzz_work_budget.h"

namespace {

struct Span {
  const uint8_t* data;
  size_t size;
};

bool ReadSpan(const void* context, uint64_t offset, void* out, size_t n) {
  const Span& s = *static_cast<const Span*>(context);
  if (offset > s.size || s.size - offset < n) return false;
  std::memcpy(out, s.data + offset, n);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  Span span{data, size};
  IconFileIsSound(IconFileSource{&span, size, ReadSpan});
  return 0;
}
