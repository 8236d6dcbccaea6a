// drawers.ini loading (host build): a file of 20,000 and of 80,000 drawer sections decoded, parsed
// and applied as start-up does, against decoding and splitting the same bytes into lines in the same
// run. Prints, per size, the seconds (best of 5) of the load and of the reference, their ratio, and
// the ratio of the two sizes' load times (4 for a load that grows linearly, 16 for one that grows
// with the square).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Drawer/core/drawers_ini_format.h"

namespace {

std::string FileOf(int sections) {
  DrawersIniData data;
  data.lastFolder = L"C:\\Users\\me\\Documents";
  for (int k = 0; k < sections; ++k) data.tabs.push_back(DrawerTab{L"Drawer " + std::to_wstring(k), 0xD47800u, k % 9 - 1, {}});
  return EncodeUtf16LeWithBom(FormatDrawersIni(data));
}

template <typename F>
double Best(F run) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  double loads[2] = {};
  const int sizes[2] = {20000, 80000};
  for (int i = 0; i < 2; ++i) {
    std::string bytes = FileOf(sizes[i]);
    auto data = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t drawers = 0, lines = 0;
    loads[i] = Best([&] {
      DrawersIniData out;
      ApplyIniSections(ParseIniText(DecodeIniBytes(data, bytes.size(), 1252)), [](const std::wstring&) { return true; },
                       out);
      drawers = out.tabs.size();
    });
    double reference = Best([&] {
      std::wstring text = DecodeIniBytes(data, bytes.size(), 1252);
      std::vector<std::wstring> split;
      for (size_t pos = 0; pos < text.size();) {
        size_t end = std::min(text.find(L'\n', pos), text.size());
        split.push_back(text.substr(pos, end - pos));
        pos = end + 1;
      }
      lines = split.size();
    });
    std::printf("  %d sections (%zu bytes, %zu lines, %zu drawers): load %.4fs, line split %.4fs, ratio %.2f\n",
                sizes[i], bytes.size(), lines, drawers, loads[i], reference, loads[i] / reference);
  }
  std::printf("  80,000 / 20,000 sections: load time ratio %.2f (4 = linear)\n", loads[1] / loads[0]);
  return 0;
}
