/*
 * Finds the central directory from the file's tail, following the ZIP64 locator when the end
 * record's fields are saturated. The location is written only on success and holds the declared
 * values, not yet compared with the file's size.
 */
#include "Drawer/search/zip_directory.h"

#include <vector>

#include "Drawer/search/archive_file.h"

namespace {

const size_t kTailMax = 65579;  // end record (22) + the longest comment + the ZIP64 locator (20) + slack

}  // namespace

bool FindZipDirectory(ReadSource& file, uint64_t size, ZipDirectoryLocation& location) {
  if (size <= 21) return false;
  size_t tailLen = size < kTailMax ? static_cast<size_t>(size) : kTailMax;
  std::vector<unsigned char> tail(tailLen);
  if (!file.ReadAt(size - tailLen, tail.data(), tailLen)) return false;
  size_t record = 0;
  bool found = false;
  // Starts at the last place a bare 22-byte record fits: in a 100-byte file, at 78.
  for (size_t i = tailLen - 22 + 1; i-- > 0;) {
    if (HasZipSignature(&tail[i], 0x05, 0x06) && i + 22 + ReadU16At(tail.data(), i + 20) <= tailLen) {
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
    // The 20-byte locator must stand directly before the end record.
    if (record < 20 || !HasZipSignature(&tail[record - 20], 0x06, 0x07)) return false;
    uint64_t endOffset = ReadU64At(tail.data(), record - 20 + 8);
    unsigned char end64[56];
    // Testing endOffset first keeps the unsigned subtraction from wrapping.
    if (endOffset > size || size - endOffset < sizeof end64) return false;
    if (!file.ReadAt(endOffset, end64, sizeof end64) || !HasZipSignature(end64, 0x06, 0x06)) return false;
    count = ReadU64At(end64, 32);
    dirSize = ReadU64At(end64, 40);
    dirOffset = ReadU64At(end64, 48);
  }
  location.count = count;
  location.size = dirSize;
  location.offset = dirOffset;
  return true;
}
