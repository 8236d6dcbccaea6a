// Any bytes as drawers.ini: decode, parse, apply and format again.
#include <cstddef>
#include <cstdint>

#include "Drawer/core/drawers_ini_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DrawersIniData state;
  ApplyIniSections(ParseIniText(DecodeIniBytes(data, size, 1252)), [](const std::wstring&) { return true; }, state);
  EncodeUtf16LeWithBom(FormatDrawersIni(state));
  return 0;
}
