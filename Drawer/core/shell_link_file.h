// A shortcut (.lnk) file read and checked before the platform is handed it.
#pragma once
#include <string>

#include "Drawer/core/shell_link_check.h"

// Whether the path names a shell link by its extension.
bool IsShellLinkPath(const std::wstring& path);

// Reads the file (keeping its access time) and checks its structure; a file that cannot be read, or is
// larger than kShellLinkBytesMax, is not sound.
ShellLinkFacts ReadShellLinkFacts(const std::wstring& path);

// Whether the platform may resolve the shortcut for its icon or target: sound, not naming another
// shortcut (the platform follows such chains on the calling thread, and loops for good on a cycle),
// and not naming an icon file that IconFileLoadable refuses.
bool ShellLinkSafeToResolve(const std::wstring& path);
