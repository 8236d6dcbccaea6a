/*
 * Lists the names in a 7z archive by searching its plain header for something that reads as a file
 * list, instead of parsing the whole structure. List7z loads the header that the first 32 bytes
 * point to and tries TryFileList after 05 bytes until one candidate is accepted or the shared
 * budget runs out. Names reach the listing only once a whole list has been accepted.
 */
#include <cstring>

#include "Drawer/search/archive_file.h"
#include "common/work_count.h"

namespace {

const uint64_t kHeaderMax = 0x1000000;
const uint64_t kFilesMax = 1000000;
// Work bound over all candidates of one header, a fixed amount per header byte: hostile headers full
// of false candidates would otherwise cost time quadratic in the header size.
const uint64_t kScanStepsPerByte = 16;
const uint64_t kScanStepsBase = 4096;

// One candidate file list at pos (just after a 05 byte); names filled when accepted.
bool TryFileList(const unsigned char* h, size_t len, size_t pos, std::vector<std::wstring>& names, uint64_t& budget) {
  uint64_t count = 0;
  if (!Read7zNumber(h, len, pos, count) || count < 1 || count > kFilesMax) return false;
  while (pos < len) {
    if (budget == 0) return false;
    --budget;
    unsigned char type = h[pos++];
    if (type == 0) return false;
    uint64_t propSize = 0;
    // This bound keeps pos within len on every skip, and lets the name loop below read up to end
    // without further checks.
    if (!Read7zNumber(h, len, pos, propSize) || propSize > len - pos) return false;
    if (type != 17) {
      pos += static_cast<size_t>(propSize);
      continue;
    }
    size_t body = static_cast<size_t>(propSize);
    // The body is one zero byte, then UTF-16 names each ending in a zero unit. The shortest is 5
    // bytes: 1 + 2 for one letter + 2 for its terminator.
    if (body < 5 || h[pos] != 0 || (body - 1) % 2 != 0 || body - 1 <= 3) return false;
    names.clear();
    std::wstring name;
    size_t end = pos + body;
    for (size_t i = pos + 1; i + 1 < end; i += 2) {
      if (budget == 0) return false;
      --budget;
      unsigned c = h[i] | (h[i + 1] << 8);
      if (c == 0) {
        if (name.empty() || names.size() >= count) return false;
        names.push_back(name);
        name.clear();
        continue;
      }
      if (c < 0x20 || c > 0xFFFD) return false;
      name += static_cast<wchar_t>(c == '\\' ? '/' : c);
    }
    // A last name without its terminator, or fewer names than announced, rejects the candidate.
    return name.empty() && names.size() == count;
  }
  return false;
}

}  // namespace

bool ArchiveFile::List7z(ArchiveListing& listing) {
  if (size < 32) return false;
  unsigned char sig[32];
  static const unsigned char k7z[6] = {0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C};
  if (!ReadAt(0, sig, sizeof sig) || std::memcmp(sig, k7z, 6) != 0) return false;
  uint64_t headerSize = ReadU64At(sig, 20);
  uint64_t headerOffset = ReadU64At(sig, 12);
  if (headerSize < 2 || headerSize > kHeaderMax) return false;
  // The offset is tested first, so the second subtraction cannot wrap.
  if (headerOffset > size - 32 || headerSize > size - 32 - headerOffset) return false;
  std::vector<unsigned char> h(static_cast<size_t>(headerSize));
  if (!ReadAt(32 + headerOffset, h.data(), h.size())) return false;
  if (h[0] != 0x01) return false;
  const uint64_t allowed = kScanStepsPerByte * h.size() + kScanStepsBase;
  uint64_t budget = allowed;
  std::vector<std::wstring> names;
  bool found = false;
  size_t i = 2;
  for (; i < h.size() && budget > 0 && !found; ++i) {
    if (h[i - 1] == 0x05) found = TryFileList(h.data(), h.size(), i, names, budget);
  }
  // Positions scanned plus budget spent, counted whether or not a list was found.
  CountWork(i + (allowed - budget));
  if (!found) return false;
  for (const std::wstring& n : names) listing.AddEntry(n);
  return listing.HasNames();
}
