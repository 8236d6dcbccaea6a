// Any text as a command template: every placed path shows up whole in the line, and the launch
// line differs from the line only by the quotes around its program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Drawer/core/command_template.h"
#include "tests/support/fuzz_work_budget.h"

namespace {

bool AnyFile(const std::wstring& path) { return path.size() % 3 == 0; }
std::wstring Found(const std::wstring& name) { return name.size() % 2 ? name : std::wstring(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  std::wstring line;
  for (size_t i = 0; i + 1 < size; i += 2) line += static_cast<wchar_t>(data[i] | data[i + 1] << 8);
  const std::wstring path = L"C:\\a b\\c\\";
  bool any = false;
  std::wstring placed = PlaceCommandPaths(line, {{L"{f}", path, false}, {L"%*", L"", true}}, &any);
  if (any && placed.find(L"C:\\a b\\c") == std::wstring::npos) abort();
  std::wstring program, launch;
  if (ResolveCommandProgram(line, {AnyFile, Found}, &program, &launch)) {
    if (program.empty() || (launch != line && launch.size() != line.size() + 2)) abort();
  }
  return 0;
}
