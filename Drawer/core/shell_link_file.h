// A shortcut (.lnk) file read and checked before the platform is handed it.
#pragma once
#include <string>

#include "Drawer/core/shell_link_check.h"

// Whether the path names a shell link by its extension.
bool IsShellLinkPath(const std::wstring& path);

// Reads the file (keeping its access time) and checks its structure; a file that cannot be read, or is
// larger than kShellLinkBytesMax, is not sound.
ShellLinkFacts ReadShellLinkFacts(const std::wstring& path);

// The gate before the shell is handed a shortcut (to open, in its menu, dragged out or revealed): 0 when
// it is sound and names no other shortcut (the platform follows such chains on the calling thread, and
// loops for good on a cycle); ERROR_BAD_FORMAT for a damaged one, ERROR_CANT_RESOLVE_FILENAME for a
// chain. A refusal is logged ("shortcut refused P", "shortcut chain refused P").
unsigned long ShellLinkRefusal(const std::wstring& path);

// Whether the platform may resolve the shortcut for its icon: the gate passed, and the icon location
// it names, or else its target, is no file that IconFileLoadable refuses.
bool ShellLinkSafeToResolve(const std::wstring& path);
