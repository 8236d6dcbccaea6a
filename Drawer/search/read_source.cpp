/*
 * Serves exact-length reads at a given offset from a memory block or a C library stream, refusing
 * a range that runs past the recorded size.
 */
#include "Drawer/search/read_source.h"

#include <cstring>

bool MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count) {
  // Subtracting after offset <= size is known avoids wraparound: size 10, offset 8, count 3 fails
  // because 3 > 2.
  if (offset > size || count > size - offset) return false;
  if (count) std::memcpy(buffer, data + offset, count);
  return true;
}

StdioSource::~StdioSource() {
  if (file) fclose(file);
}

bool StdioSource::Open(const std::string& path) {
  file = fopen(path.c_str(), "rb");
  if (!file) return false;
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  off_t end = ftello(file);
  if (end < 0) return false;
  size = static_cast<uint64_t>(end);
  return true;
}

bool StdioSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
  if (!file || offset > size || count > size - offset) return false;
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return fread(buffer, 1, count, file) == count;
}
