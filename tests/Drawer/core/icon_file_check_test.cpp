// Icon files a shortcut may name: ICO files of PNG and DIB images, programs with icon resources, and
// the bombs among them, generated here from the documented layouts.
#include "Drawer/core/icon_file_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The first bytes of a PNG of w × h (signature and IHDR), padded to `size`.
Bytes Png(uint32_t w, uint32_t h, size_t size = 64) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h}) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  }
  b.resize(size);
  return b;
}

// A DIB icon image's info header of w × 2h (image and mask).
Bytes Dib(int32_t w, int32_t h) {
  Bytes b;
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<uint32_t>(w));
  Put32(b, 8, static_cast<uint32_t>(2 * h));
  b.resize(40 + 64);
  return b;
}

// An ICO of the images; `lie` adds to the first entry's size.
Bytes Ico(const std::vector<Bytes>& images, uint32_t lie = 0) {
  Bytes b;
  Put16(b, 0, 0);
  Put16(b, 2, 1);
  Put16(b, 4, static_cast<uint32_t>(images.size()));
  size_t at = 6 + 16 * images.size();
  b.resize(at);
  for (size_t i = 0; i < images.size(); ++i) {
    Put32(b, 6 + 16 * i + 8, static_cast<uint32_t>(images[i].size()) + (i == 0 ? lie : 0));
    Put32(b, 6 + 16 * i + 12, static_cast<uint32_t>(b.size()));
    b.insert(b.end(), images[i].begin(), images[i].end());
  }
  return b;
}

// A 64-bit program with one section holding a resource tree of one icon image per entry.
Bytes Program(const std::vector<Bytes>& images) {
  const uint32_t pe = 0x80, optional = pe + 24, optionalSize = 240, sections = optional + optionalSize;
  const uint32_t raw = 0x200, rva = 0x1000;
  Bytes b(raw);
  b[0] = 'M';
  b[1] = 'Z';
  Put32(b, 0x3C, pe);
  Put32(b, pe, 0x00004550);
  Put16(b, pe + 6, 1);
  Put16(b, pe + 20, optionalSize);
  Put16(b, optional, 0x20B);
  Put32(b, optional + 108, 16);
  Put32(b, optional + 112 + 16, rva);
  // The tree: root (one type) -> type 3 (one name per image) -> one language each -> data entries.
  Bytes tree;
  size_t n = images.size();
  size_t names = 16 + 8, languages = names + 16 + 8 * n, data = languages + (16 + 8) * n, bytes = data + 16 * n;
  tree.resize(bytes);
  Put16(tree, 14, 1);
  Put32(tree, 16, 3);
  Put32(tree, 20, 0x80000000u | static_cast<uint32_t>(names));
  Put16(tree, names + 14, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    size_t language = languages + 24 * i;
    Put32(tree, names + 16 + 8 * i, static_cast<uint32_t>(i + 1));
    Put32(tree, names + 20 + 8 * i, 0x80000000u | static_cast<uint32_t>(language));
    Put16(tree, language + 14, 1);
    Put32(tree, language + 16, 0x409);
    Put32(tree, language + 20, static_cast<uint32_t>(data + 16 * i));
    Put32(tree, data + 16 * i, rva + static_cast<uint32_t>(tree.size()));
    Put32(tree, data + 16 * i + 4, static_cast<uint32_t>(images[i].size()));
    tree.insert(tree.end(), images[i].begin(), images[i].end());
  }
  Put32(b, sections + 8, static_cast<uint32_t>(tree.size()));
  Put32(b, sections + 12, rva);
  Put32(b, sections + 16, static_cast<uint32_t>(tree.size()));
  Put32(b, sections + 20, raw);
  b.insert(b.end(), tree.begin(), tree.end());
  return b;
}

Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

bool ReadBytes(const void* context, uint64_t offset, void* out, size_t n) {
  const Bytes& b = *static_cast<const Bytes*>(context);
  if (offset > b.size() || b.size() - offset < n) return false;
  std::memcpy(out, b.data() + offset, n);
  return true;
}

bool Sound(const Bytes& b, uint64_t size = 0) {
  return IconFileIsSound(IconFileSource{&b, size ? size : b.size(), ReadBytes});
}

TEST(IconFileCheck, SmallImagesOnly) {
  const struct {
    const char* what;
    Bytes bytes;
    bool sound;
  } cases[] = {
      {"an ICO of PNG and DIB images", Ico({Png(256, 256), Dib(48, 48), Dib(16, 16)}), true},
      {"a one-entry ICO wrapping a 16384-pixel PNG", Ico({Png(16384, 16384)}), false},
      {"one large PNG among small images", Ico({Dib(32, 32), Png(257, 16)}), false},
      {"a DIB of 4096 pixels", Ico({Dib(4096, 4096)}), false},
      {"a DIB stored upside down", Ico({Dib(32, -32)}), true},
      {"an entry past the end", Ico({Png(32, 32)}, 100), false},
      {"an image larger than the bound", Ico({Png(32, 32, kIconImageBytesMax + 1)}), false},
      {"no entries", Ico({}), false},
      {"a program with small icons", Program({Png(256, 256), Dib(32, 32)}), true},
      {"a program wrapping a 16384-pixel PNG", Program({Dib(32, 32), Png(16384, 16384)}), false},
      {"a program whose resources are cut off", Cut(Program({Dib(32, 32)}), 0x200), false},
      {"a picture of another kind", Png(32, 32), false},
      {"empty", Bytes(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Sound(c.bytes), c.sound) << c.what;
  Bytes small = Ico({Png(32, 32)});
  EXPECT_FALSE(Sound(small, kIconFileBytesMax + 1)) << "an ICO file past the size bound";
}

}  // namespace
