// drawers.ini: the drawers, histories, drawer folder and last folder and query.
#pragma once

// Loads IniPath into DrawerTabs and the histories; guarantees the Inbox.
void LoadDrawersIni();
// Writes the current state to IniPath; false when nothing was written.
bool SaveDrawersIni();
