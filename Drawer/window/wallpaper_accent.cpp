// The panel's accent colour: the average of about 24 × 24 samples of the desktop wallpaper.
#include <windows.h>

#include <string>

#include "Drawer/preview/image_decode.h"
#include "Drawer/window/drawing_kit.h"

using namespace Gdiplus;

namespace {

// The samples come from a decode of at most this side (a smaller picture is sampled whole), so a
// picture of any size costs little memory, and only while it is sampled.
const uint32_t kSampleDecodeSide = 1024;

}  // namespace

void AccentFromWallpaper() {
  wchar_t path[262] = {};
  DWORD bytes = sizeof(path);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, path,
                   &bytes) != ERROR_SUCCESS) {
    return;
  }
  path[261] = 0;
  if (!path[0]) return;
  Bitmap* bitmap = DecodeSmallPicture(path, kSampleDecodeSide);
  if (!bitmap) return;
  int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  if (w > 0 && h > 0) {
    int sx = WallpaperSampleStep(w), sy = WallpaperSampleStep(h);
    uint64_t r = 0, g = 0, b = 0, count = 0;
    for (int y = 0; y < h; y += sy) {
      for (int x = 0; x < w; x += sx) {
        Color pixel;
        if (bitmap->GetPixel(x, y, &pixel) != Ok) continue;
        r += pixel.GetR();
        g += pixel.GetG();
        b += pixel.GetB();
        ++count;
      }
    }
    SetAccentFromSums(r, g, b, count);
  }
  delete bitmap;
}
