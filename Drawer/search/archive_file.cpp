/*
 * Chooses the lister for an archive by the signature in its bytes, and falls back on the file
 * extension only when no signature matches. ReadAt is the bounds-checked way to the source.
 */
#include "Drawer/search/archive_file.h"

#include <cstring>

#include "Drawer/core/text_helpers.h"

bool ArchiveFile::ReadAt(uint64_t offset, void* buffer, size_t count) {
  // Comparing count with size - offset avoids the overflow that offset + count could have.
  if (!file || offset > size || count > size - offset) return false;
  return file->ReadAt(offset, buffer, count);
}

bool ArchiveFile::ListEntries(ArchiveListing& listing, const wchar_t* extension) {
  if (!file || size == 0) return false;
  unsigned char head[512];
  std::memset(head, 0, sizeof head);
  size_t got = size < sizeof head ? static_cast<size_t>(size) : sizeof head;
  if (!ReadAt(0, head, got)) return false;
  static const unsigned char k7z[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  static const unsigned char kRar[6] = {'R', 'a', 'r', '!', 0x1A, 0x07};
  if (size >= 6 && std::memcmp(head, k7z, 6) == 0) return List7z(listing);
  if (size >= 4 && std::memcmp(head, "MSCF", 4) == 0) return ListCab(listing);
  if (size > 6 && std::memcmp(head, kRar, 6) == 0) return head[6] == 0x01 ? ListRar5(listing) : ListRar4(listing);
  // Tested before the two-letter ZIP mark, so a ustar archive whose first member name starts with
  // "PK" is still read as tar.
  if (size >= 262 && std::memcmp(head + 257, "ustar", 5) == 0) return ListTar(listing);
  if (size >= 2 && head[0] == 'P' && head[1] == 'K') return ListZip(listing);
  // The 8 bytes at 32768 end at 32776, the smallest size accepted here.
  if (size > 32775) {
    unsigned char desc[8];
    if (ReadAt(0x8000, desc, sizeof desc) && std::memcmp(desc + 1, "CD001", 5) == 0) return ListIso(listing);
  }
  if (!extension) return false;
  if (WideCompareNoCase(extension, L".zip") == 0) return ListZip(listing);
  if (WideCompareNoCase(extension, L".tar") == 0) return ListTar(listing);
  return false;
}
