/*
 * Lists the files of a zip archive from its central directory alone, without opening a member.
 * ListZip locates the directory, loads it whole once its bounds are checked, then steps from entry
 * to entry, decoding each file's name into the listing.
 */
#include <cstring>

#include "Drawer/search/archive_file.h"
#include "common/work_count.h"
#include "Drawer/search/zip_directory.h"

namespace {

const uint64_t kDirectoryMax = 0x4000000;

bool HasSignature(const unsigned char* p, unsigned char third, unsigned char fourth) {
  return p[0] == 0x50 && p[1] == 0x4B && p[2] == third && p[3] == fourth;
}

}  // namespace

bool ArchiveFile::ListZip(ArchiveListing& listing) {
  ZipDirectoryLocation location;
  if (!file || !FindZipDirectory(*file, size, location)) return false;
  uint64_t count = location.count;
  uint64_t dirSize = location.size;
  uint64_t dirOffset = location.offset;
  // The offset is tested before it is subtracted, so size - dirOffset cannot wrap below zero.
  if (dirSize > kDirectoryMax || dirOffset > size || dirSize > size - dirOffset) return false;
  if (dirSize == 0) return count == 0;
  std::vector<unsigned char> dir(static_cast<size_t>(dirSize));
  if (!ReadAt(dirOffset, dir.data(), dir.size())) return false;
  if (count == 0) return true;
  const size_t n = dir.size();
  size_t pos = 0;
  uint64_t seen = 0;
  // One sound entry is enough for success: a directory that breaks off later still gives the names
  // found before.
  bool good = false;
  std::wstring name;
  while (seen < count && n - pos >= 46) {
    CountWork(1);
    const unsigned char* h = &dir[pos];
    if (!HasSignature(h, 0x01, 0x02)) break;
    good = true;
    ++seen;
    // A name of any length is listed: the listing cuts what is too long to keep.
    size_t nameLen = ReadU16At(h, 28);
    // With a 5-byte name and no extra field or comment, an entry at 0 ends at 46 + 5 = 51.
    size_t next = pos + 46 + nameLen + ReadU16At(h, 30) + ReadU16At(h, 32);
    if (next > n) break;
    if (nameLen > 0) {
      unsigned char last = h[46 + nameLen - 1];
      // A trailing slash of either kind marks a folder, which is not listed.
      if (last != '/' && last != '\\') {
        bool utf8 = (ReadU16At(h, 8) & 0x0800) != 0;  // general-purpose flag bit 11
        DecodeZipNameInto(h + 46, nameLen, h + 46 + nameLen, ReadU16At(h, 30), utf8, name);
        listing.AddEntry(name);
      }
    }
    pos = next;
  }
  return good;
}
