// The IFD walk that stands between a TIFF and the codec: damaged chains and value areas outside the
// file are refused, sound files of either byte order pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/preview/image_header.h"
#include "Drawer/preview/tiff_structure.h"
#include "common/work_count.h"

namespace {

struct Entry {
  unsigned tag, type, count, value;
};

// A TIFF as a writer lays it out: header, the strip of 2 × 2 grey pixels and the description's text,
// then the IFDs one after another (each pointing to the next, the last to 0), as in files of
// ImageMagick. Values in `ifds` entries of value kAt + k mean "IFD k"; kStrip and kText are the
// strip's and the text's offsets.
const unsigned kAt = 0x40000000, kStrip = 0x30000000, kText = 0x30000001;
// Only the first `chained` IFDs form the chain; the others are reached through entries alone.
std::string Tiff(const std::vector<std::vector<Entry>>& ifds, bool big = false, size_t chained = SIZE_MAX) {
  auto u16 = [&](unsigned v) {
    return big ? std::string{char(v >> 8), char(v)} : std::string{char(v), char(v >> 8)};
  };
  auto u32 = [&](unsigned v) { return big ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16); };
  std::string head = big ? std::string("MM\0\x2A", 4) : std::string("II\x2A\0", 4);
  std::string strip = "\x10\x20\x30\x40";
  std::string description("grey\0", 5);
  unsigned stripAt = 8, textAt = 12;
  unsigned first = textAt + static_cast<unsigned>(description.size());
  std::vector<unsigned> at;
  unsigned o = first;
  for (const auto& ifd : ifds) {
    at.push_back(o);
    o += 2 + 12 * static_cast<unsigned>(ifd.size()) + 4;
  }
  auto resolve = [&](unsigned v) {
    if (v == kStrip) return stripAt;
    if (v == kText) return textAt;
    if (v >= kAt && v - kAt < at.size()) return at[v - kAt];
    return v;
  };
  std::string out = head + u32(ifds.empty() ? 0 : first) + strip + description;
  for (size_t k = 0; k < ifds.size(); ++k) {
    out += u16(static_cast<unsigned>(ifds[k].size()));
    for (const Entry& e : ifds[k]) {
      out += u16(e.tag) + u16(e.type) + u32(e.count);
      unsigned v = resolve(e.value);
      out += e.type == 3 && e.count == 1 ? u16(v) + u16(0) : u32(v);
    }
    out += u32(k + 1 < ifds.size() && k + 1 < chained ? at[k + 1] : 0);
  }
  return out;
}

// The entries of a 2 × 2 grey picture with its description.
std::vector<Entry> Picture() {
  return {{256, 3, 1, 2}, {257, 3, 1, 2},       {258, 3, 1, 8},      {259, 3, 1, 1}, {262, 3, 1, 1},
          {270, 2, 5, kText}, {273, 4, 1, kStrip}, {277, 3, 1, 1}, {278, 3, 1, 2}, {279, 4, 1, 4}};
}

// The file with its last IFD's next offset pointing at IFD k.
std::string WithLastNext(const std::vector<std::vector<Entry>>& ifds, unsigned k, bool big = false) {
  std::string t = Tiff(ifds, big);
  unsigned at = 12 + 5;  // header, strip and "grey" with its zero
  for (unsigned i = 0; i < k; ++i) at += 2 + 12 * static_cast<unsigned>(ifds[i].size()) + 4;
  size_t next = t.size() - 4;
  for (unsigned b = 0; b < 4; ++b) t[next + (big ? 3 - b : b)] = static_cast<char>(at >> (8 * b));
  return t;
}

bool Sound(const std::string& t) {
  return TiffStructureIsSound(reinterpret_cast<const unsigned char*>(t.data()), t.size());
}

TEST(TiffStructure, DamagedChainsAndValueAreasAreRefused) {
  std::vector<Entry> picture = Picture();
  std::vector<Entry> strips = picture;
  strips[6] = {273, 4, 0x3FFFFFFF, kStrip};
  std::vector<Entry> description = picture;
  description[5] = {270, 2, 65536, kText};
  std::vector<Entry> exifOut = picture, exifBack = picture, exif = picture;
  exifOut.push_back({34665, 4, 1, 0x7FFFFFF0});
  exifBack.push_back({34665, 4, 1, kAt + 0});  // the EXIF IFD is IFD 0 itself
  exif.push_back({34665, 4, 1, kAt + 1});
  std::vector<Entry> exifIfd = {{274, 3, 1, 6}};
  std::vector<std::vector<Entry>> chain(10000, picture), longest(kTiffIfdMax, picture);
  std::string valid = Tiff({picture});
  struct {
    const char* what;
    std::string bytes;
    bool sound;
  } cases[] = {
      {"valid", valid, true},
      {"valid, big-endian", Tiff({picture}, true), true},
      {"two pages", Tiff({picture, picture}), true},
      {"an EXIF IFD", Tiff({exif, exifIfd}, false, 1), true},
      {"an EXIF IFD also in the chain", Tiff({exif, exifIfd}), false},
      {"the longest chain", Tiff(longest), true},
      {"cut by its last 10 bytes", valid.substr(0, valid.size() - 10), false},
      {"next points at itself", WithLastNext({picture}, 0), false},
      {"next points at itself, big-endian", WithLastNext({picture}, 0, true), false},
      {"two IFDs point at each other", WithLastNext({picture, picture}, 0), false},
      {"a strip count of 0x3FFFFFFF", Tiff({strips}), false},
      {"a description 65,536 bytes past the end", Tiff({description}), false},
      {"a chain of 10,000 IFDs", Tiff(chain), false},
      {"an EXIF IFD past the end", Tiff({exifOut}), false},
      {"an EXIF IFD that is its parent", Tiff({exifBack}), false},
      {"no IFD", Tiff({}), false},
      {"an IFD of no entries", Tiff({{}}), false},
      {"not a TIFF", "PK\x03\x04 not a picture", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sound(c.bytes), c.sound) << c.what;
    // The codec sees only the sound ones (and formats the header reader does not know).
    bool tiff = c.bytes[0] == 'I' || c.bytes[0] == 'M';
    EXPECT_EQ(PictureMayBeDecoded(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.sound || !tiff)
        << c.what;
  }
  // Every cut of the valid file loses a part of its IFD or of a value area it points to.
  for (size_t cut = 0; cut < valid.size(); ++cut) EXPECT_FALSE(Sound(valid.substr(0, cut))) << cut;
}

TEST(TiffStructure, EntriesNamingOneAreaOfOffsetsAgainAndAgainAreRefused) {
  // 40,000 zero bytes, then an IFD of 5,000 sub-IFD entries that each list the whole area as IFD
  // offsets (zero: none): the walk reads no more offsets than the file's bytes can hold apart.
  const unsigned zeros = 40000, entries = 5000;
  auto u16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
  auto u32 = [&](unsigned v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  std::string t = std::string("II\x2A\0", 4) + u32(8 + zeros) + std::string(zeros, '\0') + u16(entries);
  for (unsigned i = 0; i < entries; ++i) t += u16(330) + u16(4) + u32(zeros / 4) + u32(8);
  t += u32(0);
  const uint64_t before = WorkSteps;
  EXPECT_FALSE(Sound(t));
  EXPECT_LE(WorkSteps - before, t.size());
  // One such entry is an IFD like any other.
  std::string one = std::string("II\x2A\0", 4) + u32(8 + zeros) + std::string(zeros, '\0') + u16(1) + u16(330) +
                    u16(4) + u32(zeros / 4) + u32(8) + u32(0);
  EXPECT_TRUE(Sound(one));
}

}  // namespace
