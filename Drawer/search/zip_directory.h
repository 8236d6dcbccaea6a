// Where a ZIP archive's central directory lies: the end record, or its ZIP64 form.
#pragma once
#include <cstdint>

#include "Drawer/search/read_source.h"

struct ZipDirectoryLocation {
  uint64_t count = 0;   // entries declared
  uint64_t size = 0;    // directory bytes
  uint64_t offset = 0;  // directory start in the file
};

// The four bytes "PK", third, fourth of a ZIP record's signature.
inline bool HasZipSignature(const unsigned char* p, unsigned char third, unsigned char fourth) {
  return p[0] == 0x50 && p[1] == 0x4B && p[2] == third && p[3] == fourth;
}

// Searches the last 65,579 bytes backwards for the end record whose comment still fits (the last one
// in the file wins); a saturated field sends it to the ZIP64 locator and end record. False when none.
bool FindZipDirectory(ReadSource& file, uint64_t size, ZipDirectoryLocation& location);
