// What the peek hands to a preview worker, and what the worker posts back with WM_APP_PREVIEW_READY.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/search/query_match.h"
#include "common/gdiplus_include.h"

struct PreviewRequest {
  std::wstring path;
  int32_t boxWidth = 0, boxHeight = 0;  // preview box in pixels, DPI-scaled
  uint64_t fileSize = 0;
  uint64_t lastWriteTime = 0;  // FILETIME as one number
  uint64_t requestId = 0;      // peek generation, echoed back as wParam
  int32_t kind = 0;            // 2 image, 4 audio/video, 5 document; anything else is an image
  std::wstring query;          // highlight query of a document preview
};

struct PreviewResult {
  Gdiplus::Bitmap* image = nullptr;  // owned, 32 bpp ARGB
  uint32_t width = 0, height = 0;
  uint64_t fileSize = 0;
  uint64_t lastWriteTime = 0;
  int32_t boxWidth = 0, boxHeight = 0;
  int32_t kind = 0;
  std::wstring caption;
  std::wstring text;
  bool visual = false;
  bool trim = false;
  std::vector<HitRange> hits;
  // The file could not be opened or read whole (its writer still holds it, say): a failure that
  // says nothing about the file's content, so it is not kept.
  bool unreadable = false;
  // The picture's decode would pass the memory budget and no codec could read it reduced.
  bool tooLarge = false;
  // The picture helper ended on it (memory, time, crash): it cannot be previewed.
  bool helperEnded = false;
};
