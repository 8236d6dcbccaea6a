// drawers.ini: the drawers, histories, drawer folder and last folder and query.
#pragma once
#include "Drawer/core/file_helpers.h"

// Loads IniPath into DrawerTabs and the histories; guarantees the Inbox.
void LoadDrawersIni();
// Writes the current state to IniPath through a temporary file that then replaces it;
// false when nothing was written (the old file stays as it was, also a read-only one).
bool SaveDrawersIni();

// The file writes of a save (kRealFileWrites); tests replace them to simulate a failing disk.
extern FileWriteSeam IniFiles;
