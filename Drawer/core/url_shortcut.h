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
  std::string file;  // the IconFile value as stored (the file's code page, or UTF-8 with `utf8`)
  int32_t index = 0;
  bool utf8 = false;  // the text began with a UTF-8 byte order mark
};

// True when the section names a non-empty IconFile; a missing or unreadable IconIndex is 0.
bool ReadUrlShortcutIcon(const unsigned char* data, size_t size, UrlShortcutIcon& out);
