// Picture sources shared by the preview kinds: whole-file memory streams and shell thumbnails.
#pragma once
#include <cstdint>
#include <string>

#include "common/gdiplus_include.h"

// The whole file in a memory stream rewound to 0 (caller releases), or null.
IStream* FileToStream(const std::wstring& path);

// A shell thumbnail (never an icon) as a 32 bpp ARGB bitmap, or null with ok false.
Gdiplus::Bitmap* LoadShellThumbnail(const std::wstring& path, int width, int height, uint32_t& outWidth,
                                    uint32_t& outHeight, bool& ok);

// The audio/video caption: duration, bitrate (when known) and the size.
std::wstring FormatMediaInfo(const std::wstring& path, uint64_t fileSize);
