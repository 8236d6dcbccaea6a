// The structure of a shell link (.lnk), checked before the platform's shortcut reader sees the
// file: that reader trusts the sizes and counts it finds and overflows the stack on some of them.
#pragma once
#include <cstddef>
#include <cstdint>

// How much of a shortcut is read; a larger file is not a shortcut the drawer hands on.
const size_t kShellLinkBytesMax = 1 << 20;
// The longest strings accepted, in characters: the path-like ones (relative path, working folder,
// icon location and the paths of the link information) within MAX_PATH, the description and the
// arguments within INFOTIPSIZE, the buffers the platform's own readers and dialogs use.
const size_t kShellLinkPathChars = 260;
const size_t kShellLinkTextChars = 1024;
// The most items of the target's ID list and the most extra-data blocks.
const size_t kShellLinkIdItemsMax = 64;
const size_t kShellLinkBlocksMax = 64;

struct ShellLinkFacts {
  bool sound = false;
  bool namesShortcut = false;  // the target, as far as the link tells it, is itself a .lnk
  // Where the icon location the link names lies in the bytes (0: none): its counted string, and the
  // UTF-16 form in an icon-environment block, which the platform prefers.
  size_t iconAt = 0, iconChars = 0;
  bool iconWide = false;
  size_t iconBlockAt = 0;
  // The target's path as the link information holds it (0: none): the local base path, ANSI or UTF-16,
  // and the ANSI common path suffix; else the relative path among the counted strings.
  size_t localAt = 0, localChars = 0;
  bool localWide = false;
  size_t suffixAt = 0, suffixChars = 0;
  size_t relativeAt = 0, relativeChars = 0;
  bool relativeWide = false;
};

// Walks the header (size 0x4C and the shell-link class id), the target's ID list, the link
// information, the five counted strings and the extra-data blocks; `sound` only when every size,
// offset and count lies inside the bytes and every string within its bound.
ShellLinkFacts CheckShellLink(const uint8_t* data, size_t size);
