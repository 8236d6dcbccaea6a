// Any bytes as a shortcut: the check reads only inside them and ends.
#include <cstddef>
#include <cstdint>

#include "Drawer/core/shell_link_check.h"
#include "tests/support/fuzz_work_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  CheckShellLink(data, size);
  return 0;
}
