// File icons as GDI+ images, cached. Every image is a bitmap GDI+ owns: no GDI object stays behind
// an entry. Ordinary files share the image of their system icon index, found once per type (a plain
// folder, a file extension) without asking the shell about each file; files that carry icons of
// their own (programs, shortcuts, icon files) are cached by path in a bounded map. An internet
// shortcut shows the icon it names, cached by that location, or else its kind's.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gdiplus_include.h"

// The cached image of the path's shell icon, or null (the row is drawn without one). A path whose
// icon failed is tried again only after a delay that grows with each failure.
Gdiplus::GpImage* GetFileIconImage(const std::wstring& path);

// Where icons come from; tests replace it.
struct IconSourceTable {
  // The path's shell icon (the caller destroys it) and its system icon index, -1 when unknown.
  bool (*load)(const std::wstring& path, HICON* icon, int* systemIndex);
  uint32_t (*now)();
  // The icon every entry of a kind shows, from the name and attributes alone (the entry is not read);
  // null: every icon comes from `load`.
  bool (*loadShared)(const std::wstring& name, DWORD attributes, HICON* icon, int* systemIndex);
  // The icon at a location an internet shortcut names (a file and an index into its icons).
  bool (*loadLocation)(const std::wstring& file, int index, HICON* icon);
};
extern IconSourceTable IconSource;
extern const IconSourceTable kRealIconSource;

const size_t kIconCachePathLimit = 512;     // images kept by path
const size_t kIconCacheIndexLimit = 1024;   // images kept by system icon index
const size_t kIconCacheLocationLimit = 256; // images kept by the location an internet shortcut names
const uint32_t kIconRetryFirstMs = 1000;    // the first retry after a failure
const uint32_t kIconRetryLongestMs = 60000;

// The delay before retry number `failures` (1 after the first failure).
uint32_t IconRetryDelay(uint32_t failures);

struct IconCacheCounts {
  size_t byPath = 0, byIndex = 0, byLocation = 0, failures = 0;
  size_t names = 0;  // paths whose system icon index is kept
};
IconCacheCounts GetIconCacheCounts();
// Frees every image (before GDI+ shuts down, and in tests).
void ClearIconCache();
// Raised whenever an image is freed: an image pointer kept with an equal count is still the same image.
uint64_t IconImagesGeneration();
