/*
 * Accepts an icon container only when every image it declares is small, going by headers and
 * without decoding pixels. The first four bytes choose between the ICO or cursor directory and the
 * resource tree of a program. Both paths hand each image to the same size test, and all reads go
 * through Reader, which holds them inside the file. The first failed read or exceeded limit
 * refuses the whole file.
 */
#include "Drawer/core/icon_file_check.h"

namespace {

struct Reader {
  const IconFileSource& s;
  // Comparing `at` with the size first keeps the subtraction from wrapping; a sum of `at` and `n`
  // could overflow for a huge offset taken from the file.
  bool Bytes(uint64_t at, void* out, size_t n) const { return at <= s.size && s.size - at >= n && s.readAt(s.context, at, out, n); }
  bool U16(uint64_t at, uint32_t* v) const {
    uint8_t b[2];
    if (!Bytes(at, b, 2)) return false;
    *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8;
    return true;
  }
  bool U32(uint64_t at, uint32_t* v) const {
    uint8_t b[4];
    if (!Bytes(at, b, 4)) return false;
    *v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
};

uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// One icon image of `size` bytes at `at`: a PNG whose header says at most kIconSideMax a side, or a
// DIB whose width and half height (image and mask) are.
bool IconImageIsSmall(const Reader& r, uint64_t at, uint32_t size) {
  // 24 bytes reach just past the height in a PNG: signature 8, chunk length 4, "IHDR" 4, width 4,
  // height 4.
  if (size > kIconImageBytesMax || size < 24) return false;
  uint8_t head[24];
  if (!r.Bytes(at, head, sizeof(head))) return false;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  bool png = true;
  for (int i = 0; i < 8; ++i) png = png && head[i] == kPng[i];
  if (png) {
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return false;
    uint32_t w = BigEndian32(head + 16), h = BigEndian32(head + 20);
    return w >= 1 && h >= 1 && w <= kIconSideMax && h <= kIconSideMax;
  }
  // These results need no test: a failed read leaves 0 in its variable, and the final ranges
  // refuse 0 for each of the three.
  uint32_t header = 0, w = 0, h = 0;
  r.U32(at, &header);
  r.U32(at + 4, &w);
  r.U32(at + 8, &h);
  int32_t width = static_cast<int32_t>(w), height = static_cast<int32_t>(h);
  // A negative height marks a top-down bitmap, so its magnitude is what counts. INT32_MIN has no
  // positive counterpart and becomes INT32_MAX, which the limit then refuses. As the height covers
  // image and mask, a 256-pixel icon states 512.
  if (height < 0) height = height == INT32_MIN ? INT32_MAX : -height;
  return header >= 12 && header <= size && width >= 1 && static_cast<uint32_t>(width) <= kIconSideMax && height >= 1 &&
         static_cast<uint32_t>(height) <= 2 * kIconSideMax;
}

bool IcoIsSound(const Reader& r) {
  uint32_t count = 0;
  if (r.s.size > kIconFileBytesMax || !r.U16(4, &count) || count == 0 || count > kIconImagesMax) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Entries are 16 bytes each after a 6-byte header, with the image's size at byte 8 and its
    // offset at byte 12. The second entry starts at 22, so its size is read at 30 and its offset
    // at 34.
    uint64_t entry = 6 + 16ull * i;
    uint32_t bytes = 0, offset = 0;
    if (!r.U32(entry + 8, &bytes) || !r.U32(entry + 12, &offset)) return false;
    if (offset > r.s.size || bytes > r.s.size - offset || !IconImageIsSmall(r, offset, bytes)) return false;
  }
  return true;
}

// The file offset of a relative virtual address, by the section table.
bool RvaToOffset(const Reader& r, uint64_t sections, uint32_t count, uint32_t rva, uint64_t* offset) {
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t s = sections + 40ull * i;
    uint32_t virtualSize = 0, address = 0, rawSize = 0, raw = 0;
    if (!r.U32(s + 8, &virtualSize) || !r.U32(s + 12, &address) || !r.U32(s + 16, &rawSize) || !r.U32(s + 20, &raw)) {
      return false;
    }
    // Taking the larger size lets an address in a section's zero-filled tail match here and be
    // refused, instead of going on to later sections.
    uint32_t span = virtualSize > rawSize ? virtualSize : rawSize;
    if (rva >= address && rva - address < span) {
      if (rva - address >= rawSize) return false;  // not stored in the file
      *offset = static_cast<uint64_t>(raw) + (rva - address);
      return true;
    }
  }
  return false;
}

// The entries of one resource directory at `dir` (offset of the resources' root plus its own).
bool DirectoryEntries(const Reader& r, uint64_t dir, uint32_t* count) {
  uint32_t named = 0, ids = 0;
  if (!r.U16(dir + 12, &named) || !r.U16(dir + 14, &ids)) return false;
  *count = named + ids;
  return *count <= kIconImagesMax;
}

// Finds the resource directory through the program's headers, then follows its three levels, type,
// name and language, down to each icon's data entry.
bool PeIconsAreSound(const Reader& r) {
  uint32_t pe = 0, signature = 0, sectionCount = 0, optionalSize = 0, magic = 0;
  if (!r.U32(0x3C, &pe) || !r.U32(pe, &signature) || signature != 0x00004550) return false;
  if (!r.U16(pe + 6, &sectionCount) || !r.U16(pe + 20, &optionalSize) || sectionCount > 96) return false;
  uint64_t optional = pe + 24ull;
  if (!r.U16(optional, &magic) || (magic != 0x10B && magic != 0x20B)) return false;
  // The data directories start 96 bytes into a 32-bit optional header and 112 into a 64-bit one,
  // with their count in the 4 bytes before. Resources are the third 8-byte entry, hence at least 3
  // directories and the address at +16.
  uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
  uint32_t directoryCount = 0, resourceRva = 0;
  if (!r.U32(directories - 4, &directoryCount) || directoryCount < 3) return false;
  if (directories + 24 > optional + optionalSize || !r.U32(directories + 16, &resourceRva)) return false;
  uint64_t sections = optional + optionalSize, root = 0;
  if (resourceRva == 0) return false;  // no icons at all
  if (!RvaToOffset(r, sections, sectionCount, resourceRva, &root)) return false;
  uint32_t types = 0;
  if (!DirectoryEntries(r, root, &types)) return false;
  // Counts images over all names and languages. The limit per directory alone would still allow
  // 1024 times 1024 visits, for instance when many names point to one language table.
  size_t seen = 0;
  for (uint32_t t = 0; t < types; ++t) {
    uint32_t id = 0, to = 0;
    if (!r.U32(root + 16 + 8ull * t, &id) || !r.U32(root + 20 + 8ull * t, &to)) return false;
    if (id != 3) continue;  // RT_ICON
    // The high bit marks a subdirectory and the other bits are its offset from the resource root.
    // A type and a name must have it set, a language entry must not, since that leads to data.
    if (!(to & 0x80000000u)) return false;
    uint64_t names = root + (to & 0x7FFFFFFFu);
    uint32_t nameCount = 0;
    if (!DirectoryEntries(r, names, &nameCount)) return false;
    for (uint32_t n = 0; n < nameCount; ++n) {
      uint32_t toLanguages = 0;
      if (!r.U32(names + 20 + 8ull * n, &toLanguages) || !(toLanguages & 0x80000000u)) return false;
      uint64_t languages = root + (toLanguages & 0x7FFFFFFFu);
      uint32_t languageCount = 0;
      if (!DirectoryEntries(r, languages, &languageCount)) return false;
      for (uint32_t l = 0; l < languageCount; ++l) {
        uint32_t toData = 0, dataRva = 0, dataSize = 0;
        uint64_t data = 0;
        if (++seen > kIconImagesMax) return false;
        if (!r.U32(languages + 20 + 8ull * l, &toData) || (toData & 0x80000000u)) return false;
        uint64_t entry = root + toData;
        if (!r.U32(entry, &dataRva) || !r.U32(entry + 4, &dataSize)) return false;
        // The data entry holds an image-relative address, not an offset from the root, so it goes
        // through the section table again.
        if (!RvaToOffset(r, sections, sectionCount, dataRva, &data) || !IconImageIsSmall(r, data, dataSize)) return false;
        // The size test read only the image's first 24 bytes; this makes sure that the rest lies
        // in the file too.
        if (data > r.s.size || dataSize > r.s.size - data) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool IconFileIsSound(const IconFileSource& source) {
  if (!source.readAt) return false;
  Reader r{source};
  uint8_t head[4];
  if (!r.Bytes(0, head, sizeof(head))) return false;
  if (head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0) return IcoIsSound(r);
  if (head[0] == 'M' && head[1] == 'Z') return PeIconsAreSound(r);
  return false;
}
