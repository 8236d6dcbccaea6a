#include <cstring>

#include "Drawer/search/archive_file.h"

namespace {

const size_t kTailMax = 65579;  // end record (22) + the longest comment + the ZIP64 locator (20) + slack
const uint64_t kDirectoryMax = 0x4000000;
const size_t kNameMax = 4096;

bool HasSignature(const unsigned char* p, unsigned char third, unsigned char fourth) {
  return p[0] == 0x50 && p[1] == 0x4B && p[2] == third && p[3] == fourth;
}

}  // namespace

bool ArchiveFile::ListZip(ArchiveListing& listing) {
  if (size <= 21) return false;
  size_t tailLen = size < kTailMax ? static_cast<size_t>(size) : kTailMax;
  std::vector<unsigned char> tail(tailLen);
  if (!ReadAt(size - tailLen, tail.data(), tailLen)) return false;
  size_t record = 0;
  bool found = false;
  for (size_t i = tailLen - 22 + 1; i-- > 0;) {
    if (HasSignature(&tail[i], 0x05, 0x06) && i + 22 + ReadU16At(tail.data(), i + 20) <= tailLen) {
      record = i;
      found = true;
      break;
    }
  }
  if (!found) return false;
  uint64_t count = ReadU16At(tail.data(), record + 10);
  uint64_t dirSize = ReadU32At(tail.data(), record + 12);
  uint64_t dirOffset = ReadU32At(tail.data(), record + 16);
  if (count == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu) {
    if (record < 20 || !HasSignature(&tail[record - 20], 0x06, 0x07)) return false;
    uint64_t endOffset = ReadU64At(tail.data(), record - 20 + 8);
    unsigned char end64[56];
    if (!ReadAt(endOffset, end64, sizeof end64) || !HasSignature(end64, 0x06, 0x06)) return false;
    count = ReadU64At(end64, 32);
    dirSize = ReadU64At(end64, 40);
    dirOffset = ReadU64At(end64, 48);
  }
  if (dirSize > kDirectoryMax) return false;
  if (dirSize == 0) return count == 0;
  std::vector<unsigned char> dir(static_cast<size_t>(dirSize));
  if (!ReadAt(dirOffset, dir.data(), dir.size())) return false;
  if (count == 0) return true;
  const size_t n = dir.size();
  size_t pos = 0;
  uint64_t seen = 0;
  bool good = false;
  while (seen < count && n - pos >= 46) {
    const unsigned char* h = &dir[pos];
    if (!HasSignature(h, 0x01, 0x02)) break;
    good = true;
    ++seen;
    size_t nameLen = ReadU16At(h, 28);
    if (nameLen > kNameMax) break;
    size_t next = pos + 46 + nameLen + ReadU16At(h, 30) + ReadU16At(h, 32);
    if (next > n) break;
    if (nameLen > 0) {
      unsigned char last = h[46 + nameLen - 1];
      if (last != '/' && last != '\\') {
        bool utf8 = (ReadU16At(h, 8) & 0x0800) != 0;
        listing.AddEntry(DecodeZipName(h + 46, nameLen, h + 46 + nameLen, ReadU16At(h, 30), utf8));
      }
    }
    pos = next;
  }
  return good;
}
