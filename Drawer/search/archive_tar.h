// The members of a tar archive, met in one walk by the listing and by the content search.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "Drawer/search/read_source.h"

struct TarMember {
  std::string name;  // as stored: an extended header's path, a GNU long name, or prefix "/" name
  bool folder = false;
  uint64_t dataPos = 0;
  uint64_t dataSize = 0;
  bool dataInArchive = false;  // false: its size passes the archive's end (its data is not read)
};

// Calls visit with each member in order until it returns false. After a member whose data cannot
// lie in the archive, the walk goes on at the next block that is a sound header. True when it ends
// at the end-of-archive block, at a block that is no header after one that was, or at the visitor's
// word; false when a read fails, the first block is no header, or the bytes end outside a search.
bool WalkTar(ReadSource& source, uint64_t size, const std::function<bool(const TarMember&)>& visit);
