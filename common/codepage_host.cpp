#include "common/utf.h"

// The host knows no other code pages; readers treat an empty result as "cannot decode".
std::wstring PlatformDecodeCodePage(const char*, size_t, unsigned) { return std::wstring(); }

unsigned AnsiCodePage() { return 1252; }
