// Time to a painted document preview and the memory it takes: BuildDocumentPreview on one file with
// the peek's document box (520 x 520 at 96 dpi), then the picture drawn into the box as the popup
// does. One file per process, so the peak is this file's.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Drawer/preview/document_preview.h"
#include "bench/bench_clock.h"

namespace {

// Wine keeps no peak of the private bytes, but does of the working set.
SIZE_T WorkingSet(bool peak) {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  return peak ? pmc.PeakWorkingSetSize : pmc.WorkingSetSize;
}

// Milliseconds to build the preview and to draw it into the card; false when no picture came.
bool PaintOnce(const std::wstring& path, uint64_t size, double& build, double& paint) {
  const double start = NowMs();
  PreviewRequest request;
  request.path = path;
  request.boxWidth = request.boxHeight = 520;
  request.fileSize = size;
  request.kind = 5;
  PreviewResult result;
  result.visual = true;
  BuildDocumentPreview(request, result);
  const double built = NowMs();
  build = built - start;
  bool ok = result.visual && result.image;
  if (ok) {
    Gdiplus::Bitmap card(request.boxWidth, request.boxHeight, PixelFormat32bppPARGB);
    Gdiplus::Graphics g(&card);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    double s = std::min(1.0, std::min(520.0 / result.width, 520.0 / result.height));
    g.DrawImage(result.image, 0, 0, static_cast<INT>(result.width * s), static_cast<INT>(result.height * s));
  }
  paint = NowMs() - built;
  delete result.image;
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: preview_bench label file\n");
    return 2;
  }
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  GetFileAttributesExW(argv[2], GetFileExInfoStandard, &attributes);
  uint64_t size = (static_cast<uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
  const SIZE_T idle = WorkingSet(false);
  std::vector<double> totals, builds, paints;
  bool ok = true;
  double first = 0;
  for (int i = 0; i < 7 && ok; ++i) {
    double build = 0, paint = 0;
    ok = PaintOnce(argv[2], size, build, paint);
    if (i == 0) first = build + paint;  // fonts and code loaded for the first time
    else totals.push_back(build + paint), builds.push_back(build), paints.push_back(paint);
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double total = median(totals);
  const double peak = static_cast<double>(WorkingSet(true) - idle) / (1024.0 * 1024.0);
  std::printf("%-18ls %s: %6.1f ms = %.2f x the 150 ms hover delay (build %.1f, paint %.1f; first run %.1f ms); "
              "peak %+.1f MB over idle\n",
              argv[1], ok ? "painted" : "NO PREVIEW", total, total / 150.0, median(builds), median(paints), first, peak);
  Gdiplus::GdiplusShutdown(token);
  return ok ? 0 : 1;
}
