// Positioned reads through a Windows file handle (the caller opens and closes it).
#pragma once
#include <windows.h>

#include "Drawer/search/read_source.h"

struct HandleSource : ReadSource {
  HANDLE file = INVALID_HANDLE_VALUE;
  explicit HandleSource(HANDLE h) : file(h) {}
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
};

// GetFileSizeEx; false for an empty or unreadable file.
bool HandleFileSize(HANDLE file, uint64_t& size);
