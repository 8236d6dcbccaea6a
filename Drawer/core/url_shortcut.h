// The icon an internet shortcut (.url, an INI text) names of its own in its [InternetShortcut]
// section: IconFile and IconIndex. Only the first bytes are read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// How much of a shortcut file the reader looks at, and the longest icon location it accepts.
const size_t kUrlShortcutBytes = 64 * 1024;
const size_t kUrlIconFileLimit = 1024;

struct UrlShortcutIcon {
  std::wstring file;  // the IconFile value, decoded as drawers.ini is (marks, UTF-8, else the ANSI code page)
  int32_t index = 0;
};

// True when the section names a non-empty IconFile; a missing or unreadable IconIndex is 0.
bool ReadUrlShortcutIcon(const unsigned char* data, size_t size, unsigned ansiCodePage, UrlShortcutIcon& out);

// The icon location a .url file names, read from its first bytes (keeping its access time), with
// its environment variables expanded, when it names a file that exists.
bool UrlShortcutIconLocation(const std::wstring& path, std::wstring* file, int* index);
