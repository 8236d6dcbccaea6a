// Any bytes as drawers.ini: decode, parse, apply and format; the formatted text must read back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Drawer/core/drawers_ini_format.h"
#include "tests/support/fuzz_work_budget.h"

namespace {

std::wstring Rewrite(const std::wstring& text) {
  DrawersIniData state;
  ApplyIniSections(ParseIniText(text), [](const std::wstring&) { return true; }, state);
  return FormatDrawersIni(state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  if (size == 0 && !IniBytesDecodeWhole(data, size)) std::abort();
  std::wstring first = Rewrite(DecodeIniBytes(data, size, 1252));
  std::string bytes = EncodeUtf16LeWithBom(first);
  std::wstring decoded = DecodeIniBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1252);
  if (decoded != first) std::abort();
  if (Rewrite(decoded) != first) std::abort();
  return 0;
}
