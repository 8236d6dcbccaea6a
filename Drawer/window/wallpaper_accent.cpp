// The panel's accent colour: the average of about 24 × 24 samples of the desktop wallpaper.
#include <windows.h>
#include <objidl.h>

#include <cstring>
#include <string>

#include "Drawer/core/access_time.h"
#include "Drawer/window/drawing_kit.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

const DWORD kMaxWallpaperBytes = 256u << 20;

// The whole file in a memory stream; null when it cannot be read or is empty or too large.
IStream* FileToStream(const std::wstring& path) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  IStream* stream = nullptr;
  LARGE_INTEGER size = {};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxWallpaperBytes) {
    DWORD bytes = static_cast<DWORD>(size.QuadPart);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* data = memory ? GlobalLock(memory) : nullptr;
    DWORD got = 0;
    bool read = data && ReadFile(file, data, bytes, &got, nullptr) && got == bytes;
    if (data) GlobalUnlock(memory);
    if (read && SUCCEEDED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
      memory = nullptr;  // owned by the stream now
    } else {
      stream = nullptr;
    }
    if (memory) GlobalFree(memory);
  }
  CloseHandle(file);
  return stream;
}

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
  IStream* stream = FileToStream(path);
  if (!stream) return;
  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromStream(stream, &bitmap) == Ok && bitmap) {
    UINT w = 0, h = 0;
    GdipGetImageWidth(bitmap, &w);
    GdipGetImageHeight(bitmap, &h);
    if (w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF) {
      int sx = WallpaperSampleStep(static_cast<int>(w)), sy = WallpaperSampleStep(static_cast<int>(h));
      uint64_t r = 0, g = 0, b = 0, count = 0;
      for (int y = 0; y < static_cast<int>(h); y += sy) {
        for (int x = 0; x < static_cast<int>(w); x += sx) {
          ARGB pixel = 0;
          if (GdipBitmapGetPixel(bitmap, x, y, &pixel) != Ok) continue;
          r += (pixel >> 16) & 0xFF;
          g += (pixel >> 8) & 0xFF;
          b += pixel & 0xFF;
          ++count;
        }
      }
      SetAccentFromSums(r, g, b, count);
    }
    GdipDisposeImage(bitmap);
  }
  stream->Release();
}
