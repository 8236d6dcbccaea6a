// Pictures of the image previews: the shared WIC factory, EXIF orientation and the decoders. The
// decoders run in the picture helper process only (decode_helper.cpp); the drawer asks it through
// decode_client.h.
#pragma once
#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>

#include "common/gdiplus_include.h"

// The process-wide WIC imaging factory, created once on first use (any thread); null without WIC.
IWICImagingFactory* SharedWicFactory();

// EXIF orientation 1..8 of a frame from its metadata ("/app1/ifd" then "/app1/ifd/exif").
int ReadExifOrientation(IWICBitmapFrameDecode* frame);
// The real metadata query behind it (the platform table's default).
int ReadExifOrientationFromMetadata(IWICBitmapFrameDecode* frame);

// Turns and flips the bitmap to an EXIF orientation.
void ApplyOrientation(Gdiplus::Bitmap* bitmap, int orientation);

// Pixels decoded at once by all threads together (a 24-megapixel photo, not two): a decode that
// would pass it waits for the others to end.
const uint64_t kDecodePixelBudget = 32ull << 20;

// The picture fitted into the box (never enlarged), turned to its orientation, 32 bpp ARGB; the
// full oriented size goes to width and height. Null (and 0 × 0) when no decoder reads the file;
// `unreadable` is set when the file itself could not be opened or read whole, `tooLarge` when its
// decode would pass the budget and no codec could read it reduced.
Gdiplus::Bitmap* DecodePictureForBox(const std::wstring& path, int boxWidth, int boxHeight, uint32_t& width,
                                     uint32_t& height, bool* unreadable = nullptr, bool* tooLarge = nullptr);
// The same for a picture held in memory (one a document embeds); width and height are the bitmap's.
Gdiplus::Bitmap* DecodePictureBytesForBox(const void* data, size_t size, int boxWidth, int boxHeight, uint32_t& width,
                                          uint32_t& height, bool* tooLarge = nullptr);

// The oriented pixel size from the file's first bytes, without a codec; false and 0 × 0 when the
// header reader cannot tell.
bool ReadImagePixelSize(const std::wstring& path, uint32_t& width, uint32_t& height);

// A decode of at most `longSide` pixels on the long side (an embedded thumbnail or a decoder-side
// scale where the codec has one; a smaller picture whole), for sampling colours of pictures of any
// size. The caller deletes it.
Gdiplus::Bitmap* DecodeSmallPicture(const std::wstring& path, uint32_t longSide);
