// Reading members of a ZIP archive: the central directory for names and sizes, stored and deflated
// members only, each checked against its local header and CRC-32 and never larger than the caller's cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/search/read_source.h"

struct ZipEntryStat {
  std::string name;  // raw bytes as stored
  bool folder = false;
  bool encrypted = false;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localOffset = 0;
};

struct ZipArchive {
  ReadSource* source = nullptr;  // not owned (the memory source below when opened from memory)
  uint64_t size = 0;
  MemorySource memory{nullptr, 0};
  std::vector<ZipEntryStat> entries;
  bool open = false;
  uint64_t produced = 0;  // bytes all extractions gave out
};

// Open over bytes the caller keeps alive, or over a positioned-read source of the given size.
bool ZipOpenMemory(ZipArchive& zip, const void* bytes, size_t count);
bool ZipOpenSource(ZipArchive& zip, ReadSource* source, uint64_t size);
size_t ZipCount(const ZipArchive& zip);
// Null when index is out of range.
const ZipEntryStat* ZipStat(const ZipArchive& zip, size_t index);
// Full name, ASCII case ignored; the first match in directory order. -1 when missing.
long long ZipLocate(const ZipArchive& zip, const char* name, size_t length);
// The member's bytes, exactly its declared size; false (out untouched) when it is larger than cap,
// encrypted, neither stored nor deflated, damaged or fails its CRC.
bool ZipExtract(ZipArchive& zip, size_t index, uint64_t cap, std::string& out);
// At most maxBytes of the member from its start, inflated no further than that (CRC checked only
// when the whole member came out).
bool ZipExtractPrefix(ZipArchive& zip, size_t index, uint64_t maxBytes, std::string& out);
void ZipEnd(ZipArchive& zip);

// An archive held whole in memory: its users fill bytes, then call Open.
struct ZipReader {
  ZipArchive zip;
  std::vector<unsigned char> bytes;
  bool open = false;
  ~ZipReader();
  bool Open();
  // The named member when its size is at most limit; false leaves out as it was.
  bool ReadEntry(const std::string& name, uint64_t limit, std::string& out);
};

struct ZipEntryBytes {
  std::string bytes;
  bool ok = false;
};
// The named member of an archive the caller opened; empty bytes and ok false on any failure.
ZipEntryBytes ReadZipEntry(ZipArchive& zip, const std::string& name, uint64_t limit);
