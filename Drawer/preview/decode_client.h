// The drawer's side of its picture helper: every decode of a picture's bytes by a platform codec
// runs in a helper process (Caskel.exe started with its own switch, in a job that ends it with the
// drawer), bounded in memory and processor time. Only the fitted 32-bit bitmap comes back; a helper
// that takes too long is ended, and one that ended (memory, time, crash) is replaced on the next need.
#pragma once
#include <cstdint>
#include <string>

#include "common/gdiplus_include.h"

// A decode that has not answered within this is ended with its helper, however little of the
// processor it used (the helper's own watch ends a decode that uses too much).
const uint32_t kDecodeHelperTimeoutMs = 30000;
// A helper that has not said it is ready within this is ended. Its start is not counted in the
// decode's time: on a loaded machine a process start alone can take seconds.
const uint32_t kDecodeHelperStartMs = 30000;
// A helper with no request for this long is ended.
const uint32_t kDecodeHelperIdleMs = 15000;

// What a file's decode gave when it gave no picture.
struct HelperDecodeOutcome {
  bool unreadable = false;  // the file could not be read
  bool tooLarge = false;    // its decode would pass the budget
  bool ended = false;       // the helper ended on it (or on it before, until the drawer restarts)
};

// The file's picture fitted into the box, with its full oriented size in width and height (0 × 0
// without a picture). The file's size and write time name it among the files that ended a helper.
Gdiplus::Bitmap* HelperPictureForBox(const std::wstring& path, uint64_t fileSize, uint64_t writeTime, int boxWidth,
                                     int boxHeight, uint32_t& width, uint32_t& height, HelperDecodeOutcome& outcome);
// A picture held in memory fitted into the box; width and height are the bitmap's.
Gdiplus::Bitmap* HelperPictureBytesForBox(const void* data, size_t size, int boxWidth, int boxHeight, uint32_t& width,
                                          uint32_t& height);
// The file's picture at most `longSide` on its long side, for sampling colours.
Gdiplus::Bitmap* HelperSmallPicture(const std::wstring& path, uint32_t longSide);

// Ends the helper and stops every wait on it (the drawer's exit).
void EndDecodeHelper();

// The largest working set a helper had while the drawer waited on it, in bytes.
uint64_t DecodeHelperPeakWorkingSet();
// The helper's process id, 0 when none runs.
uint32_t DecodeHelperProcessId();
