// A file that a shortcut names for its icon, checked before the platform's icon extractor loads it:
// that extractor decodes an icon image of any size whole, so a one-entry ICO wrapping a huge PNG
// costs gigabytes.
#pragma once
#include <cstddef>
#include <cstdint>

// The largest icon image side accepted, the largest icon image and the largest ICO file.
const uint32_t kIconSideMax = 256;
const uint32_t kIconImageBytesMax = 1 << 20;
const uint64_t kIconFileBytesMax = 8 << 20;
// The most icon images looked at in one file.
const size_t kIconImagesMax = 1024;

// Reads `n` bytes at `offset` into `out`; false when they are not all there.
struct IconFileSource {
  const void* context;
  uint64_t size;
  bool (*readAt)(const void* context, uint64_t offset, void* out, size_t n);
};

// True for an ICO (or cursor) file of at most kIconFileBytesMax whose every entry lies inside it and
// whose every image (a PNG by its header, else a DIB by its info header) is at most kIconSideMax on a
// side, or for a program or library whose every icon resource is such an image. False for any other
// file, which then shows its kind's icon.
bool IconFileIsSound(const IconFileSource& source);
