// Shortcut structures as the shell writes them and as damaged ones come, generated here from the
// documented layout.
#include "Drawer/core/shell_link_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first and drops bits above 16, so 0x1234 becomes 34 12.
void Put16(Bytes& b, size_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Two little-endian halves, low half first: 0xA0000005 becomes 05 00 00 A0.
void Put32(Bytes& b, size_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// The 76-byte header: the flags, attributes 0x20, show command 1, all else 0.
Bytes Header(uint32_t flags) {
  Bytes b;
  Put32(b, 0x4C);
  const uint8_t id[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  b.insert(b.end(), id, id + 16);
  Put32(b, flags);
  Put32(b, 0x20);
  // The fields so far take 28 bytes, and these 32 zeros bring the show command to offset 60. The
  // final resize zero-fills the last 12 bytes up to 76, where the optional parts begin.
  b.resize(b.size() + 24 + 8);  // times, file size, icon index
  Put32(b, 1);
  b.resize(0x4C);
  return b;
}

// A counted string of `n` characters `c` (UTF-16 when `wide`).
void PutString(Bytes& b, size_t count, size_t n, char c, bool wide) {
  // The stored count is independent of the characters written, so a case can claim more text than
  // it holds, or write the count alone with n = 0 and append its own text.
  Put16(b, count);
  for (size_t i = 0; i < n; ++i) {
    b.push_back(static_cast<uint8_t>(c));
    if (wide) b.push_back(0);
  }
}

// An ID list of a root item and a file-system item named `name`.
void PutIdList(Bytes& b, const std::string& name, size_t declared = 0) {
  Bytes list;
  // An item's size includes its own two size bytes: 2 + 2 type bytes + 16 filler bytes = 20.
  Put16(list, 20);
  list.push_back(0x1F);
  list.push_back(0x50);
  list.resize(list.size() + 16, 0x11);
  Bytes item = {0, 0, 0x32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0};
  item.insert(item.end(), name.begin(), name.end());
  item.push_back(0);
  // Only the low size byte is set, so the item must stay under 256 bytes. "NOTES.TXT" gives 14 + 9
  // + 1 = 24.
  item[0] = static_cast<uint8_t>(item.size());
  list.insert(list.end(), item.begin(), item.end());
  Put16(list, 0);
  // The size in front of the list counts its items and the two-byte terminator but not itself. A
  // nonzero `declared` replaces it to make a damaged list.
  Put16(b, declared ? declared : list.size());
  b.insert(b.end(), list.begin(), list.end());
}

// Link information with a volume and a local base path.
void PutLinkInfo(Bytes& b, const std::string& path, size_t declared = 0, size_t pathOffset = 0) {
  Bytes volume;
  Put32(volume, 0x11);  // size
  Put32(volume, 3);     // fixed drive
  Put32(volume, 0x1234);
  Put32(volume, 0x10);  // label offset
  volume.push_back(0);  // empty label
  Bytes info;
  // Offsets count from the start of the link information. Its seven 4-byte fields end at 0x1C, the
  // 17-byte volume follows, so the path lies at 45, and for "C:\x.txt" the suffix lies at 45 + 8 +
  // 1 = 54.
  size_t volumeAt = 0x1C, pathAt = volumeAt + volume.size(), suffixAt = pathAt + path.size() + 1;
  Put32(info, 0);  // size, set below
  Put32(info, 0x1C);
  Put32(info, 1);
  Put32(info, volumeAt);
  Put32(info, pathOffset ? pathOffset : pathAt);
  Put32(info, 0);
  Put32(info, suffixAt);
  info.insert(info.end(), volume.begin(), volume.end());
  info.insert(info.end(), path.begin(), path.end());
  info.push_back(0);
  info.push_back(0);  // empty suffix
  size_t size = declared ? declared : info.size();
  // The total is known only after everything is appended, so the placeholder is overwritten here,
  // low byte first.
  for (int i = 0; i < 4; ++i) info[i] = static_cast<uint8_t>(size >> (8 * i));
  b.insert(b.end(), info.begin(), info.end());
}

void PutEnd(Bytes& b) { Put32(b, 0); }

// One generated file and the expected verdict. `namesShortcut` counts only when `sound` is true.
struct Case {
  const char* what;
  Bytes bytes;
  bool sound;
  bool namesShortcut;
};

TEST(ShellLinkCheck, SoundAndDamagedLayouts) {
  std::vector<Case> cases;
  // Takes the bytes by value, so `b` can be rebuilt or damaged further for the next case without
  // changing those already added.
  auto add = [&](const char* what, Bytes b, bool sound, bool names = false) { cases.push_back({what, b, sound, names}); };

  Bytes b = Header(0x08);
  PutString(b, 0x1000, 0x1000, 'y', false);
  add("a relative path of 4096 characters", b, false);
  b = Header(0x04 | 0x08 | 0x10 | 0x20 | 0x40);
  for (int i = 0; i < 5; ++i) PutString(b, 0xFFFF, 0xFFFF, 'y', false);
  add("five ANSI strings of 0xFFFF characters", b, false);
  b = Header(0x08);
  // 260 characters is the longest relative path accepted; the next case has 261 and fails. The
  // limit counts characters, not bytes: 1024 UTF-16 characters, 2048 bytes, still pass below as a
  // description.
  PutString(b, 260, 260, 'y', false);
  PutEnd(b);
  add("a relative path of MAX_PATH", b, true);
  b = Header(0x08 | 0x80);
  PutString(b, 261, 261, 'y', true);
  PutEnd(b);
  add("a UTF-16 relative path past MAX_PATH", b, false);
  b = Header(0x04 | 0x20 | 0x80);
  PutString(b, 1024, 1024, 'd', true);
  PutString(b, 1024, 1024, 'a', true);
  PutEnd(b);
  add("a description and arguments of 1024", b, true);
  b = Header(0x20);
  PutString(b, 1025, 1025, 'a', false);
  add("arguments past 1024", b, false);
  b = Header(0x08);
  PutString(b, 200, 20, 'y', false);
  add("a count past the end", b, false);

  b = Header(0x01 | 0x02 | 0x08 | 0x10 | 0x80);
  PutIdList(b, "NOTES.TXT");
  PutLinkInfo(b, "C:\\Docs\\notes.txt");
  // Writes only the count of 11, since PutString can repeat just one character. The loop then adds
  // the 11 characters of the real path as UTF-16.
  PutString(b, 11, 0, 0, true);
  for (char c : std::string("..\\notes.tx")) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
  }
  PutString(b, 7, 7, 'w', true);
  Put32(b, 0x10);  // a special-folder block
  Put32(b, 0xA0000005);
  Put32(b, 5);
  Put32(b, 0x14);
  PutEnd(b);
  add("an ID list, link information, strings and a block", b, true);
  // Keeps the complete file, because the next case cuts off its last four bytes, the terminal
  // block.
  Bytes full = b;
  b.resize(b.size() - 4);
  add("no terminal block", b, true);
  b = full;
  b.insert(b.end(), 3, 0);
  add("bytes after the terminal block", b, true);

  b = Header(0x01);
  PutIdList(b, "X.TXT", 400);
  add("an ID list larger than the file", b, false);
  b = Header(0x01);
  PutIdList(b, "X.TXT");
  // The first two bytes after the header are the list's size, so this is the low byte of the first
  // item's size. It turns 20 into 64, past the 42 bytes of the whole list.
  b[0x4C + 2] = 0x40;  // the root item's size past the list
  add("an item past its list", b, false);
  b = Header(0x02);
  PutLinkInfo(b, "C:\\x.txt", 4000);
  add("link information larger than the file", b, false);
  b = Header(0x02);
  PutLinkInfo(b, "C:\\x.txt", 0, 500);
  add("a local path outside the link information", b, false);
  b = Header(0x02);
  PutLinkInfo(b, "C:\\" + std::string(300, 'p'));
  PutEnd(b);
  add("a local path past MAX_PATH", b, false);
  b = Header(0);
  // The size is consistent: 8 bytes of size and signature plus 0x30C of data make 0x314. Only the
  // missing zero among the data makes this block unsound.
  Put32(b, 0x314);
  Put32(b, 0xA0000001);
  b.resize(b.size() + 0x30C, 'e');
  PutEnd(b);
  add("an environment block without its terminators", b, false);
  b = Header(0);
  // 8 + 0x38 = 0x40, so the block does hold what it declares and is refused for a size that
  // doesn't suit its signature.
  Put32(b, 0x40);
  Put32(b, 0xA0000003);
  b.resize(b.size() + 0x38);
  PutEnd(b);
  add("a tracker block of the wrong size", b, false);
  b = Header(0);
  Put32(b, 0x1000);
  Put32(b, 0xA0000009);
  add("a block past the end", b, false);

  b = Header(0x08);
  // Again only the count, then the text. The upper-case extension here and the lower-case one in
  // the link information below must both be recognized.
  PutString(b, 8, 0, 0, false);
  for (char c : std::string("loop.LNK")) b.push_back(static_cast<uint8_t>(c));
  PutEnd(b);
  add("a relative path to another shortcut", b, true, true);
  b = Header(0x01);
  PutIdList(b, "BACK.LNK");
  PutEnd(b);
  add("an ID list ending at a shortcut", b, true, true);
  b = Header(0x02);
  PutLinkInfo(b, "C:\\Links\\back.lnk");
  PutEnd(b);
  add("a local path to a shortcut", b, true, true);

  b = Header(0x08);
  b[0] = 0x4D;
  add("another header size", b, false);
  b = Header(0);
  b[4] = 0x02;
  add("another class id", b, false);
  add("too short", Bytes(0x4B, 0), false);
  add("empty", Bytes(), false);

  for (const Case& c : cases) {
    ShellLinkFacts facts = CheckShellLink(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(facts.sound, c.sound) << c.what;
    if (c.sound) EXPECT_EQ(facts.namesShortcut, c.namesShortcut) << c.what;
  }

  // Where the icon location lies: its counted string, and an icon-environment block's UTF-16 form.
  b = Header(0x40 | 0x80);
  PutString(b, 6, 6, 'i', true);
  size_t block = b.size();
  Put32(b, 0x314);
  Put32(b, 0xA0000007);
  b.resize(b.size() + 0x30C);
  PutEnd(b);
  ShellLinkFacts facts = CheckShellLink(b.data(), b.size());
  EXPECT_TRUE(facts.sound);
  // Positions are offsets from the start of the file and point at the text, past the two-byte
  // count.
  EXPECT_EQ(facts.iconAt, 0x4Cu + 2);
  EXPECT_EQ(facts.iconChars, 6u);
  EXPECT_TRUE(facts.iconWide);
  // 268 is 8 bytes of size and signature plus the 260-byte ANSI field before the UTF-16 one. The
  // block starts at 76 + 2 + 12 = 90, so the result is 358.
  EXPECT_EQ(facts.iconBlockAt, block + 268);

  // Where the target's path lies: the link information's local base path, else the relative path.
  b = Header(0x02);
  PutLinkInfo(b, "C:\\t\\setup.exe");
  PutEnd(b);
  facts = CheckShellLink(b.data(), b.size());
  EXPECT_TRUE(facts.sound);
  // An assertion that stops the test, since the next line reads the path at this offset. Zero
  // means absent; no real path can start there because the header does.
  ASSERT_NE(facts.localAt, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + facts.localAt), facts.localChars), "C:\\t\\setup.exe");
  EXPECT_FALSE(facts.localWide);
  EXPECT_EQ(facts.suffixChars, 0u);
  EXPECT_EQ(facts.relativeAt, 0u);
  b = Header(0x08);
  PutString(b, 9, 9, 'r', false);
  PutEnd(b);
  facts = CheckShellLink(b.data(), b.size());
  EXPECT_TRUE(facts.sound);
  EXPECT_EQ(facts.relativeAt, 0x4Cu + 2);
  EXPECT_EQ(facts.relativeChars, 9u);
  EXPECT_EQ(facts.localAt, 0u);
}

}  // namespace
