// What the document previews share on the Windows side: whole-file reads that keep the access time,
// extension tests, pictures from bytes and the sketch fonts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Drawer/search/zip_reader.h"
#include "common/gdiplus_include.h"

struct FileBytes {
  std::unique_ptr<unsigned char[]> data;
  size_t size = 0;
};
// A file of 1 byte to maxSize: its first min(size, readLimit) bytes in one read (the full count must
// arrive), without changing its last-access time. False on any failure or when memory is short.
bool ReadFileBytes(const std::wstring& path, uint64_t maxSize, uint64_t readLimit, FileBytes& out);

// A file of 1 byte to maxSize read whole into the reader's bytes and opened; false on any failure,
// when memory is short or when the bytes are no ZIP.
bool ReadFileIntoZip(const std::wstring& path, uint64_t maxSize, ZipReader& zip);

// The path's extension (after its dot, any case) is a or b.
bool HasExtensionOf(const std::wstring& path, const wchar_t* a, const wchar_t* b);

// Fonts of one drawing in the document face, by pixel size rounded to the nearest pixel and weight.
struct SketchFonts {
  std::wstring family;
  std::map<std::pair<long, bool>, Gdiplus::Font*> fonts;
  SketchFonts();
  ~SketchFonts();
  SketchFonts(const SketchFonts&) = delete;
  SketchFonts& operator=(const SketchFonts&) = delete;
  // Null when no font can be made.
  Gdiplus::Font* Get(float size, bool bold);
};

// Line formats by alignment (0 near, 1 far, 2 centred): one line, no wrapping, ellipsis trimming,
// centred vertically or at the top.
struct LineFormats {
  Gdiplus::StringFormat byAlign[3];
  explicit LineFormats(bool centreVertically);
  const Gdiplus::StringFormat* For(int align) const { return &byAlign[align == 1 || align == 2 ? align : 0]; }
};

// A width x height 32 bpp ARGB bitmap filled white, or null.
Gdiplus::Bitmap* NewPaper(int width, int height);
// Graphics for drawing text on a paper.
void PrepareSketchGraphics(Gdiplus::Graphics& g);
