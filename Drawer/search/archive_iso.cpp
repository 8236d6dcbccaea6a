/*
 * Lists the root folder of an ISO 9660 image; sub-folders appear by name but are not entered. The
 * volume descriptors are scanned first for the primary and Joliet roots, then the chosen root's
 * directory records are walked in memory.
 */
#include <cstring>

#include "Drawer/search/archive_file.h"
#include "common/work_count.h"

namespace {

const uint64_t kSector = 2048;
const uint64_t kRootMax = 1024 * 1024;

}  // namespace

bool ArchiveFile::ListIso(ArchiveListing& listing) {
  uint64_t primarySector = 0, primaryLen = 0, jolietSector = 0, jolietLen = 0;
  bool primary = false, joliet = false;
  unsigned char sector[kSector];
  for (uint64_t at = 0x8000; at < 0x20000 && at <= size && size - at >= kSector; at += kSector) {
    if (!ReadAt(at, sector, sizeof sector) || std::memcmp(sector + 1, "CD001", 5) != 0) break;
    // Type 255 closes the descriptor set.
    if (sector[0] == 255) break;
    if (sector[0] == 1 && !primary) {
      primary = true;
      primarySector = ReadU32At(sector, 156 + 2);
      primaryLen = ReadU32At(sector, 156 + 10);
    } else if (sector[0] == 2 && !joliet && sector[88] == '%' && sector[89] == '/') {
      joliet = true;
      jolietSector = ReadU32At(sector, 156 + 2);
      jolietLen = ReadU32At(sector, 156 + 10);
    }
  }
  if (!primary && !joliet) return false;
  // Joliet is preferred because it holds the long Unicode names.
  uint64_t rootSector = joliet ? jolietSector : primarySector;
  uint64_t rootLen = joliet ? jolietLen : primaryLen;
  if (rootSector == 0 || rootLen < 34) return false;
  uint64_t areaLen = rootLen < kRootMax ? rootLen : kRootMax;
  uint64_t start = rootSector * kSector;
  if (start > size || areaLen > size - start) return false;
  std::vector<unsigned char> area(static_cast<size_t>(areaLen));
  if (!ReadAt(start, area.data(), area.size())) return false;
  const size_t n = area.size();
  size_t off = 0;
  while (off + 33 < n) {
    CountWork(1);
    size_t len = area[off];
    if (len == 0) {
      // Records do not cross sectors, so a zero length means the rest of this one is padding: from
      // 2000 the walk goes on at 2048.
      off = (off / kSector + 1) * kSector;
      continue;
    }
    if (len < 34 || len > n - off) break;
    size_t nameLen = area[off + 32];
    if (nameLen > n - off - 33) break;
    const unsigned char* name = &area[off + 33];
    // Names of a single 0 or 1 byte stand for the folder itself and its parent.
    if (!(nameLen == 1 && (name[0] == 0 || name[0] == 1))) {
      std::wstring text;
      if (joliet) {
        // Joliet names are big-endian UTF-16: 00 41 gives "A".
        for (size_t i = 0; i + 1 < nameLen; i += 2) text += static_cast<wchar_t>((name[i] << 8) | name[i + 1]);
      } else {
        text = DecodeArchiveName(name, nameLen, false);
      }
      // Drops the version, so "README.TXT;1" becomes "README.TXT". This comes before the folder
      // slash is added, or the cut would take the slash too.
      size_t semi = text.find(L';');
      if (semi != std::wstring::npos) text.resize(semi);
      if (area[off + 25] & 0x02) text += L'/';
      listing.AddEntry(text);
    }
    off += len;
  }
  return listing.HasNames();
}
