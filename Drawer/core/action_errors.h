// Error codes of the drawer's own, beside the Win32 ones (the application bit set), for what an open,
// a reveal, the shell menu or a drop refused or found; the panel's notice names each.
#pragma once
#include <cstdint>

// The shell would act on another item than the exact name (a look-alike without its final dot or blank).
const uint32_t kErrorNameNotExact = 0x20000001;
// A dropped file changed (size or write time) while it was copied: that file was not kept.
const uint32_t kErrorSourceChanged = 0x20000002;
