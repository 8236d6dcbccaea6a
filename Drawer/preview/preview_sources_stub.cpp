#include "Drawer/preview/preview_kind.h"
#include "Drawer/preview/visual_sources.h"

// Stand-ins until the preview sources land: no stream, no thumbnail, no drawing container.
IStream* FileToStream(const std::wstring&) { return nullptr; }

Gdiplus::Bitmap* LoadShellThumbnail(const std::wstring&, int, int, uint32_t& outWidth, uint32_t& outHeight,
                                    bool& ok) {
  outWidth = outHeight = 0;
  ok = false;
  return nullptr;
}

bool IsZipBasedCdr(const std::wstring&) { return false; }
