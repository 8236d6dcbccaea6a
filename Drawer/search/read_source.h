// Positioned reads of a file or a memory block; the archive readers see files only through this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct ReadSource {
  virtual ~ReadSource() = default;
  // Exactly count bytes at offset, or false.
  virtual bool ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

struct MemorySource : ReadSource {
  const unsigned char* data = nullptr;
  size_t size = 0;
  MemorySource(const void* bytes, size_t count) : data(static_cast<const unsigned char*>(bytes)), size(count) {}
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
};

// A file opened with the C library (tests and developer tools).
struct StdioSource : ReadSource {
  FILE* file = nullptr;
  uint64_t size = 0;
  ~StdioSource() override;
  bool Open(const std::string& path);
  bool ReadAt(uint64_t offset, void* buffer, size_t count) override;
};
