// The panel's accent colour: the average of about 24 × 24 samples of the desktop wallpaper.
#include <windows.h>

#include <atomic>
#include <string>

#include "Drawer/core/drawer_messages.h"
#include "Drawer/preview/decode_client.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_window.h"

using namespace Gdiplus;

namespace {

// The samples come from a decode of at most this side (a smaller picture is sampled whole), made by
// the picture helper, so a picture of any kind costs the drawer nothing but the small bitmap.
const uint32_t kSampleDecodeSide = 1024;

std::atomic<bool> AccentPending{false};
HANDLE AccentThread = nullptr;

// The wallpaper's average colour (0x00BBGGRR); false when there is none.
bool WallpaperAverage(uint32_t& colour) {
  wchar_t path[262] = {};
  DWORD bytes = sizeof(path);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", RRF_RT_REG_SZ, nullptr, path,
                   &bytes) != ERROR_SUCCESS) {
    return false;
  }
  path[261] = 0;
  if (!path[0]) return false;
  Bitmap* bitmap = HelperSmallPicture(path, kSampleDecodeSide);
  if (!bitmap) return false;
  int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  uint64_t r = 0, g = 0, b = 0, count = 0;
  if (w > 0 && h > 0) {
    int sx = WallpaperSampleStep(w), sy = WallpaperSampleStep(h);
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
  }
  delete bitmap;
  if (count == 0) return false;
  colour = static_cast<uint32_t>(r / count) | static_cast<uint32_t>(g / count) << 8 |
           static_cast<uint32_t>(b / count) << 16;
  return true;
}

DWORD WINAPI ReadAccent(void* window) {
  uint32_t colour = 0;
  if (!WallpaperAverage(colour) || !PostMessageW(static_cast<HWND>(window), WM_APP_ACCENT_READY, colour, 0)) {
    AccentPending.store(false);
  }
  return 0;
}

}  // namespace

void AccentFromWallpaper() {
  uint32_t colour = 0;
  if (WallpaperAverage(colour)) SetAccentFromSums(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 1);
}

void StartAccentFromWallpaper(HWND window) {
  if (AccentThread || !window) return;
  AccentPending.store(true);
  AccentThread = CreateThread(nullptr, 0, ReadAccent, window, 0, nullptr);
  if (!AccentThread) AccentPending.store(false);
}

void WaitAccentRead(uint32_t timeoutMs) {
  if (!AccentThread) return;
  WaitForSingleObject(AccentThread, timeoutMs);
  CloseHandle(AccentThread);
  AccentThread = nullptr;
}

void OnAccentReady(WPARAM colour) {
  if (!AccentPending.exchange(false)) return;
  SetAccentFromSums(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 1);
  RenderPanel();
}
