// Where the peek painter drew the popup's parts; the peek's hit tests read them.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "common/gdiplus_include.h"

struct PeekHitRecord {
  RECT popup = {};
  RECT back = {};
  RECT header = {};
  RECT buttons[2] = {};
  RECT emptyFolder = {};               // the empty-folder line of a folder peek
  std::vector<RECT> rows, icons, names;  // painted folder rows, row i is PeekState.scroll + i
  std::vector<uint8_t> nameTruncated;    // per PeekEntries index
};
extern PeekHitRecord PeekHits;

// Clears every record but the truncation flags (at the start of each paint).
void ClearPeekFrameHits();

// A flat GDI+ copy of a worker's picture (the peek and the cache draw through the flat API), or null.
void* FlatPictureCopy(Gdiplus::Bitmap* picture);

// Releases the card picture, the caption, the trim flag and the archive rows.
void ResetPreview();
