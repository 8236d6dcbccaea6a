// drawers.ini: the drawers, histories, drawer folder and last folder and query.
#pragma once
#include <windows.h>

// Loads IniPath into DrawerTabs and the histories; guarantees the Inbox.
void LoadDrawersIni();
// Writes the current state to IniPath through a temporary file that then replaces it;
// false when nothing was written (the old file stays as it was, also a read-only one).
bool SaveDrawersIni();

// The file writes of a save; tests replace them to simulate a failing disk.
struct IniFileSeam {
  // Writes all `size` bytes; false on any failure.
  bool (*write)(HANDLE file, const void* data, DWORD size);
  // Moves the finished temporary file over the old one.
  bool (*replace)(const wchar_t* temporary, const wchar_t* target);
};
extern IniFileSeam IniFiles;
extern const IniFileSeam kRealIniFiles;
