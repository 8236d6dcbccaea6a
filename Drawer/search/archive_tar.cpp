#include "Drawer/search/archive_tar.h"

#include <cstring>

#include "Drawer/search/archive_file.h"
#include "common/work_count.h"

namespace {

const uint32_t kHeadersMax = 200000;     // headers read, and blocks passed looking for one
const uint64_t kPaxHeaderMax = 1 << 20;  // larger extended headers are skipped unread
const uint32_t kSparseBlocksMax = 4096;  // GNU sparse extension blocks after one header

uint64_t OctalField(const unsigned char* f, size_t len) {
  size_t i = 0;
  while (i < len && (f[i] == ' ' || f[i] == 0)) ++i;
  uint64_t v = 0;
  for (; i < len && f[i] != ' ' && f[i] != 0; ++i) {
    if (f[i] < '0' || f[i] > '7') return 0;
    v = v * 8 + static_cast<uint64_t>(f[i] - '0');
  }
  return v;
}

// The size field: octal, or GNU base-256 (first byte 0x80) for sizes past 8 GiB.
uint64_t SizeField(const unsigned char* f) {
  if (f[0] != 0x80) return OctalField(f, 12);
  uint64_t v = 0;
  for (size_t i = 1; i < 12; ++i) {
    if (v >> 56) return UINT64_MAX;  // beyond any file
    v = (v << 8) | f[i];
  }
  return v;
}

size_t FieldLength(const unsigned char* f, size_t len) {
  size_t n = 0;
  while (n < len && f[n]) ++n;
  return n;
}

// The stored checksum against the sum of the block with its checksum field taken as blanks;
// old writers summed signed bytes.
bool ChecksumMatches(const unsigned char* block) {
  uint64_t stored = OctalField(block + 148, 8);
  uint64_t unsignedSum = 0;
  int64_t signedSum = 0;
  for (size_t i = 0; i < 512; ++i) {
    unsigned char b = (i >= 148 && i < 156) ? ' ' : block[i];
    unsignedSum += b;
    signedSum += static_cast<signed char>(b);
  }
  return stored == unsignedSum || static_cast<int64_t>(stored) == signedSum;
}

// Extended header records "<length> <key>=<value>\n": the path and size the next entry takes.
void ParsePax(const unsigned char* p, size_t n, std::string& path, bool& hasPath, uint64_t& size, bool& hasSize) {
  size_t pos = 0;
  while (pos < n) {
    size_t len = 0, i = pos;
    while (i < n && p[i] >= '0' && p[i] <= '9' && len <= n) len = len * 10 + (p[i++] - '0');
    if (i == pos || i >= n || p[i] != ' ' || len <= i - pos || len > n - pos) return;
    size_t end = pos + len;  // the record's line feed is at end - 1
    if (p[end - 1] != '\n') return;
    size_t key = i + 1;
    size_t eq = key;
    while (eq < end - 1 && p[eq] != '=') ++eq;
    if (eq < end - 1) {
      size_t keyLen = eq - key;
      const unsigned char* value = p + eq + 1;
      size_t valueLen = end - 1 - (eq + 1);
      if (keyLen == 4 && std::memcmp(p + key, "path", 4) == 0) {
        path.assign(reinterpret_cast<const char*>(value), valueLen);
        hasPath = true;
      } else if (keyLen == 4 && std::memcmp(p + key, "size", 4) == 0 && valueLen > 0 && valueLen <= 19) {
        uint64_t v = 0;
        bool digits = true;
        for (size_t k = 0; k < valueLen; ++k) {
          if (value[k] < '0' || value[k] > '9') digits = false;
          else v = v * 10 + (value[k] - '0');
        }
        if (digits) {
          size = v;
          hasSize = true;
        }
      }
    }
    pos = end;
  }
}

}  // namespace

bool WalkTar(ReadSource& source, uint64_t size, const std::function<bool(const TarMember&)>& visit) {
  auto readAt = [&](uint64_t offset, void* buffer, size_t count) {
    return offset <= size && count <= size - offset && source.ReadAt(offset, buffer, count);
  };
  uint64_t pos = 0;
  unsigned char block[512];
  static const unsigned char kZero[512] = {};
  // What an extended header or a GNU long-name block says about the entry that follows.
  std::string longName;
  bool hasLongName = false;
  uint64_t paxSize = 0;
  bool hasPaxSize = false;
  std::vector<unsigned char> data;
  TarMember member;
  // After a member whose data cannot lie in the archive: the blocks after its header are passed
  // until one is a header again, so the members after it are met.
  bool seeking = false;
  for (uint32_t headers = 0; headers < kHeadersMax; ++headers) {
    CountWork(1);
    if (pos > size || size - pos < 512) return seeking;
    if (!readAt(pos, block, sizeof block)) return false;
    if (seeking && (std::memcmp(block, kZero, sizeof block) == 0 || !ChecksumMatches(block))) {
      pos += 512;
      continue;
    }
    seeking = false;
    if (std::memcmp(block, kZero, sizeof block) == 0) return true;
    // A block that is not a header (data read as one, or damage) ends the walk.
    if (!ChecksumMatches(block)) return headers > 0;
    uint64_t dataSize = SizeField(block + 124);
    unsigned char type = block[156];
    uint64_t dataPos = pos + 512;
    if (type == 'x' || type == 'L' || type == 'K' || type == 'g') {
      std::string path;
      bool hasPath = false;
      if ((type == 'x' || type == 'L') && dataSize <= kPaxHeaderMax && dataSize <= size - dataPos) {
        data.resize(static_cast<size_t>(dataSize));
        if (!data.empty() && !readAt(dataPos, data.data(), data.size())) return false;
        if (type == 'x') {
          ParsePax(data.data(), data.size(), path, hasPath, paxSize, hasPaxSize);
        } else {
          size_t n = FieldLength(data.data(), data.size());
          path.assign(reinterpret_cast<const char*>(data.data()), n);
          hasPath = true;
        }
      }
      // A pax path wins over a GNU long name met for the same entry.
      if (hasPath && (type == 'x' || !hasLongName)) {
        longName = path;
        hasLongName = true;
      }
    } else {
      if (hasPaxSize) dataSize = paxSize;
      if (type == 'S' && block[482] != 0) {
        // Old GNU sparse file: extension blocks of the sparse map follow the header.
        uint32_t extensions = 0;
        for (;;) {
          if (++extensions > kSparseBlocksMax || size - dataPos < 512) return false;
          if (!readAt(dataPos, block, sizeof block)) return false;
          dataPos += 512;
          if (block[504] == 0) break;
        }
        if (!readAt(pos, block, sizeof block)) return false;
      }
      member.folder = type == '5';
      if (hasLongName) {
        member.name.swap(longName);
      } else {
        member.name.clear();
        size_t prefixLen = FieldLength(block + 345, 155);
        if (prefixLen) {
          member.name.assign(reinterpret_cast<const char*>(block + 345), prefixLen);
          member.name.push_back('/');
        }
        size_t nameLen = FieldLength(block, 100);
        if (nameLen > 255 - member.name.size()) nameLen = 255 - member.name.size();
        member.name.append(reinterpret_cast<const char*>(block), nameLen);
      }
      member.dataPos = dataPos;
      member.dataSize = dataSize;
      member.dataInArchive = dataSize <= size - dataPos;
      if (!visit(member)) return true;
      longName.clear();
      hasLongName = false;
      hasPaxSize = false;
    }
    if (dataSize > size - dataPos) {
      pos = dataPos;
      seeking = true;
      continue;
    }
    uint64_t padded = (dataSize + 511) / 512 * 512;
    if (padded > size - dataPos) return true;
    pos = dataPos + padded;
  }
  return true;
}

bool ArchiveFile::ListTar(ArchiveListing& listing) {
  if (!file) return false;
  return WalkTar(*file, size, [&](const TarMember& m) {
    if (!m.folder) {
      listing.AddEntry(DecodeArchiveName(reinterpret_cast<const unsigned char*>(m.name.data()), m.name.size(), true));
    }
    return true;
  });
}
