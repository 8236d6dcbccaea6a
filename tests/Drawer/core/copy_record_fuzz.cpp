// Any bytes as the record of copies in hand: every path it gives is a full path of a temporary name, at
// most the bounded count of them, and formatting them again reads back the same paths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Drawer/core/drop_rules.h"
#include "tests/support/fuzz_work_budget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  std::vector<std::wstring> paths = ParseCopyRecord(reinterpret_cast<const char*>(data), size);
  if (paths.size() > kCopyRecordEntriesMax) abort();
  for (const std::wstring& path : paths) {
    size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) abort();
    if (!IsCopyTemporaryName(path.c_str() + slash + 1, path.size() - slash - 1)) abort();
    if (NormalAbsolutePath(path) != path) abort();
  }
  std::string again = FormatCopyRecord(paths);
  if (ParseCopyRecord(again.data(), again.size()) != paths) abort();
  return 0;
}
