/*
 * Walks a shortcut's bytes from the header to the last extra block and checks each section's
 * declared size before moving past it. CheckShellLink holds the position and takes the sections in
 * stored order: ID list, link information, five counted strings, extra blocks. The helpers check
 * the inside of a section and add to the facts where its paths lie and whether one ends in ".lnk".
 * A refusal returns before facts.sound is set, with the other facts perhaps partly filled, so
 * sound has to be read first.
 */
#include "Drawer/core/shell_link_check.h"

#include <cstring>

namespace {

// Little-endian reads within [0, n); a read past the end fails.
struct LinkBytes {
  const uint8_t* d;
  size_t n;
  bool U16(size_t at, size_t* v) const {
    // Comparing at with n first keeps n - at from wrapping around; at + 2 > n could itself
    // overflow for a huge offset.
    if (at > n || n - at < 2) return false;
    *v = static_cast<size_t>(d[at]) | static_cast<size_t>(d[at + 1]) << 8;
    return true;
  }
  bool U32(size_t at, size_t* v) const {
    if (at > n || n - at < 4) return false;
    *v = static_cast<size_t>(d[at]) | static_cast<size_t>(d[at + 1]) << 8 | static_cast<size_t>(d[at + 2]) << 16 |
         static_cast<size_t>(d[at + 3]) << 24;
    return true;
  }
};

// {00021401-0000-0000-C000-000000000046} as stored.
const uint8_t kShellLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

const size_t kHasIdList = 0x01, kHasLinkInfo = 0x02, kIsUnicode = 0x80;

char LowerAscii(unsigned c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Whether the `count` characters at `at` (units of `unit` bytes) end in ".lnk", ignoring case.
bool EndsInLnk(const LinkBytes& b, size_t at, size_t count, size_t unit) {
  // The reads below have no bounds check of their own, so the caller must already know that all
  // count characters lie in the data. With count 8 and unit 2, the last four start at byte 8 of
  // the string.
  if (count < 4) return false;
  const char want[] = ".lnk";
  for (size_t i = 0; i < 4; ++i) {
    size_t p = at + (count - 4 + i) * unit;
    unsigned c = b.d[p];
    if (unit == 2 && b.d[p + 1] != 0) return false;
    if (LowerAscii(c) != want[i]) return false;
  }
  return true;
}

// A zero-terminated string at `at` ending before `end` within `bound` characters; its length in `chars`.
bool TerminatedString(const LinkBytes& b, size_t at, size_t end, size_t unit, size_t bound, size_t* chars) {
  if (end > b.n || at >= end) return false;
  // The bound is inclusive: a string of exactly bound characters passes if its terminator follows.
  // A bound of 0 therefore tests for an empty string.
  for (size_t i = 0; i <= bound; ++i) {
    size_t p = at + i * unit;
    if (p > end || end - p < unit) return false;
    if (b.d[p] == 0 && (unit == 1 || b.d[p + 1] == 0)) {
      *chars = i;
      return true;
    }
  }
  return false;
}

// An ID list's items from `at` up to its zero terminator, all before `end`; the last item's name
// tells whether it names a shortcut.
bool IdListSound(const LinkBytes& b, size_t at, size_t end, bool* namesShortcut) {
  size_t last = 0, lastSize = 0;
  for (size_t items = 0; items <= kShellLinkIdItemsMax; ++items) {
    size_t cb = 0;
    // The terminator must lie before end as well, so a list that merely runs out is refused.
    if (at > end || end - at < 2 || !b.U16(at, &cb)) return false;
    if (cb == 0) {
      // At least 15 bytes are needed for byte 14 to exist. A short name without a terminator
      // leaves namesShortcut as it was, and the list still passes.
      if (lastSize >= 15 && (b.d[last + 2] & 0x70) == 0x30 && !(b.d[last + 2] & 0x04)) {
        // a file-system item: its short name from byte 14
        size_t chars = 0;
        if (TerminatedString(b, last + 14, last + lastSize, 1, lastSize, &chars)) {
          *namesShortcut = *namesShortcut || EndsInLnk(b, last + 14, chars, 1);
        }
      }
      return true;
    }
    // An item's size includes its own two bytes, so 3 is the least that holds any content. It also
    // makes the walk move forward each time.
    if (cb < 3 || cb > end - at) return false;
    last = at;
    lastSize = cb;
    at += cb;
  }
  return false;
}

// An ANSI string at an offset of the link information, or a UTF-16 one; a zero offset is "none"
// when `optional`.
bool InfoString(const LinkBytes& b, size_t base, size_t size, size_t offset, size_t unit, bool optional,
                bool* namesShortcut, size_t* charsOut = nullptr) {
  if (offset == 0 && optional) return true;
  // Offsets count from the start of the structure and must fall inside it, not just inside the
  // file.
  if (offset >= size) return false;
  size_t chars = 0;
  if (!TerminatedString(b, base + offset, base + size, unit, kShellLinkPathChars, &chars)) return false;
  if (namesShortcut) *namesShortcut = *namesShortcut || EndsInLnk(b, base + offset, chars, unit);
  if (charsOut) *charsOut = chars;
  return true;
}

bool VolumeIdSound(const LinkBytes& b, size_t at, size_t end) {
  size_t size = 0, label = 0, wide = 0;
  if (!b.U32(at, &size) || size <= 0x10 || size > end - at || !b.U32(at + 12, &label)) return false;
  // A label offset of 0x14 means that the label is UTF-16 and its real offset is in the next
  // field, at byte 16.
  if (label == 0x14) {
    return b.U32(at + 16, &wide) && InfoString(b, at, size, wide, 2, false, nullptr);
  }
  return InfoString(b, at, size, label, 1, false, nullptr);
}

bool NetworkLinkSound(const LinkBytes& b, size_t at, size_t end) {
  size_t size = 0, flags = 0, net = 0, device = 0, netWide = 0, deviceWide = 0;
  if (!b.U32(at, &size) || size < 0x14 || size > end - at || !b.U32(at + 4, &flags) || !b.U32(at + 8, &net) ||
      !b.U32(at + 12, &device)) {
    return false;
  }
  if (!InfoString(b, at, size, net, 1, false, nullptr)) return false;
  if ((flags & 1) && !InfoString(b, at, size, device, 1, false, nullptr)) return false;
  // A name starting beyond 0x14 means that two more offsets, at 20 and 24, come before it. The
  // last ends at byte 28, hence the least size of 0x1C.
  if (net > 0x14) {
    if (size < 0x1C || !b.U32(at + 20, &netWide) || !b.U32(at + 24, &deviceWide)) return false;
    if (!InfoString(b, at, size, netWide, 2, true, nullptr)) return false;
    if ((flags & 1) && !InfoString(b, at, size, deviceWide, 2, true, nullptr)) return false;
  }
  return true;
}

bool LinkInfoSound(const LinkBytes& b, size_t at, size_t size, ShellLinkFacts& facts) {
  size_t header = 0, flags = 0, volume = 0, local = 0, network = 0, suffix = 0;
  if (size < 0x1C || !b.U32(at + 4, &header) || !b.U32(at + 8, &flags) || !b.U32(at + 12, &volume) ||
      !b.U32(at + 16, &local) || !b.U32(at + 20, &network) || !b.U32(at + 24, &suffix)) {
    return false;
  }
  // The header either stops after the suffix offset, at 0x1C, or also holds the two UTF-16 offsets
  // at 28 and 32, which end at 36, or 0x24.
  if ((header != 0x1C && header < 0x24) || header > size) return false;
  size_t end = at + size;
  bool names = false;
  if (flags & 1) {
    // The volume data must start after the header and inside the section. This also keeps end - at
    // from wrapping in VolumeIdSound.
    if (volume < header || volume >= size || !VolumeIdSound(b, at + volume, end)) return false;
    if (!InfoString(b, at, size, local, 1, false, &names, &facts.localChars)) return false;
    facts.localAt = at + local;
  }
  if (flags & 2) {
    if (network < header || network >= size || !NetworkLinkSound(b, at + network, end)) return false;
  }
  bool suffixNames = false;
  if (!InfoString(b, at, size, suffix, 1, true, &suffixNames, &facts.suffixChars)) return false;
  if (suffix != 0) facts.suffixAt = at + suffix;
  // The suffix, when not empty, ends the path; else the local path does.
  size_t suffixChars = 0;
  bool emptySuffix = suffix == 0 || (TerminatedString(b, at + suffix, end, 1, 0, &suffixChars));
  facts.namesShortcut = facts.namesShortcut || (emptySuffix ? names : suffixNames);
  if (header >= 0x24) {
    size_t localWide = 0, suffixWide = 0;
    if (!b.U32(at + 28, &localWide) || !b.U32(at + 32, &suffixWide)) return false;
    size_t wideChars = 0;
    if (!InfoString(b, at, size, localWide, 2, true, &facts.namesShortcut, &wideChars)) return false;
    // A UTF-16 local path that is not empty replaces the ANSI one in the facts; localWide tells
    // the reader which unit localChars counts.
    if (localWide != 0 && wideChars > 0) {
      facts.localAt = at + localWide;
      facts.localChars = wideChars;
      facts.localWide = true;
    }
    if (!InfoString(b, at, size, suffixWide, 2, true, &facts.namesShortcut)) return false;
  }
  return true;
}

// A fixed-size field of `bytes` at `at` holding its terminator.
bool FixedStringEnds(const LinkBytes& b, size_t at, size_t bytes, size_t unit) {
  size_t chars = 0;
  return TerminatedString(b, at, at + bytes, unit, bytes / unit, &chars);
}

bool ExtraBlockSound(const LinkBytes& b, size_t at, size_t size, size_t signature) {
  switch (signature) {
    case 0xA0000001:  // environment variables
    case 0xA0000006:  // installer
    case 0xA0000007:  // icon environment
      // The size is the sum of its parts: 8 bytes of size and signature, 260 of ANSI and 520 of
      // UTF-16 make 788, or 0x314.
      return size == 0x314 && FixedStringEnds(b, at + 8, 260, 1) && FixedStringEnds(b, at + 268, 520, 2);
    case 0xA0000002: return size == 0xCC;  // console
    case 0xA0000003: return size == 0x60;  // tracker
    case 0xA0000004: return size == 0x0C;  // console code page
    case 0xA0000005: return size == 0x10;  // special folder
    case 0xA0000008: return size >= 0x88;  // shim layer
    case 0xA0000009: return size >= 0x0C;  // property store
    case 0xA000000B: return size == 0x1C;  // known folder
    case 0xA000000C: {                     // an ID list of its own
      bool unused = false;
      // The least size is the 8 bytes of size and signature plus the list's 2-byte terminator.
      return size >= 0x0A && IdListSound(b, at + 8, at + size, &unused);
    }
    // An unknown signature passes here; the caller has already checked that the block fits in the
    // file.
    default: return true;
  }
}

}  // namespace

ShellLinkFacts CheckShellLink(const uint8_t* data, size_t size) {
  ShellLinkFacts facts;
  if (!data || size < 0x4C || size > kShellLinkBytesMax) return facts;
  LinkBytes b{data, size};
  size_t header = 0, flags = 0;
  if (!b.U32(0, &header) || header != 0x4C || std::memcmp(data + 4, kShellLinkClassId, 16) != 0) return facts;
  // The result needs no test, as the size check above puts these four bytes in range.
  b.U32(0x14, &flags);
  size_t at = 0x4C;
  if (flags & kHasIdList) {
    size_t listSize = 0;
    // The successful read proves that two bytes are there, so size - at - 2 cannot wrap.
    if (!b.U16(at, &listSize) || listSize > size - at - 2) return facts;
    at += 2;
    if (!IdListSound(b, at, at + listSize, &facts.namesShortcut)) return facts;
    at += listSize;
  }
  if (flags & kHasLinkInfo) {
    size_t infoSize = 0;
    if (!b.U32(at, &infoSize) || infoSize > size - at || !LinkInfoSound(b, at, infoSize, facts)) return facts;
    // The section's size includes its own four bytes, unlike the ID list's, whose two bytes are
    // stepped over separately.
    at += infoSize;
  }
  // Description, relative path, working folder, arguments and icon location, in that order.
  const size_t bounds[5] = {kShellLinkTextChars, kShellLinkPathChars, kShellLinkPathChars, kShellLinkTextChars,
                            kShellLinkPathChars};
  size_t unit = (flags & kIsUnicode) ? 2 : 1;
  for (size_t i = 0; i < 5; ++i) {
    // The five strings have the flag bits 0x04, 0x08, 0x10, 0x20 and 0x40. An absent string takes
    // up no bytes.
    if (!(flags & (size_t{4} << i))) continue;
    size_t count = 0;
    if (!b.U16(at, &count) || count > bounds[i]) return facts;
    at += 2;
    // The count is in characters, so it is multiplied by the unit: 10 UTF-16 characters need 20
    // bytes.
    if (count * unit > size - at) return facts;
    if (i == 1) {
      facts.namesShortcut = facts.namesShortcut || EndsInLnk(b, at, count, unit);
      facts.relativeAt = count > 0 ? at : 0;
      facts.relativeChars = count;
      facts.relativeWide = unit == 2;
    }
    if (i == 4 && count > 0) {
      facts.iconAt = at;
      facts.iconChars = count;
      facts.iconWide = unit == 2;
    }
    at += count * unit;
  }
  for (size_t blocks = 0; blocks <= kShellLinkBlocksMax; ++blocks) {
    size_t blockSize = 0, signature = 0;
    if (at == size) break;  // the terminal block may be missing
    if (!b.U32(at, &blockSize)) return facts;
    if (blockSize < 4) {
      facts.sound = true;
      return facts;
    }
    if (blockSize < 8 || blockSize > size - at || !b.U32(at + 4, &signature)) return facts;
    if (!ExtraBlockSound(b, at, blockSize, signature)) return facts;
    // The UTF-16 path follows 8 bytes of size and signature and the 260-byte ANSI field, hence
    // 268.
    if (signature == 0xA0000007) facts.iconBlockAt = at + 268;
    at += blockSize;
    // After kShellLinkBlocksMax blocks only the terminal block or the end of the data is accepted;
    // one more real block is refused.
    if (blocks == kShellLinkBlocksMax) return facts;
  }
  // Only the break above leads here, with the data used up exactly.
  facts.sound = at == size;
  return facts;
}
