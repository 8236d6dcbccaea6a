// What the installer writes to and removes from the current user's registry.
#pragma once

// Writes (true) or deletes (false) the "Lumvex" and "Caskel" start-up entries.
void SetAutoStartEntries(bool enable);

// AutoGroup, GroupMode, StartWithWindows, LogEnabled and AppRules under "Software\Orvella".
void WriteDefaultSettings(bool startWithWindows);

// Deletes the values the uninstall removes; every other value of the key stays.
void DeleteInstallerSettings();

// Stores the SHA-256 digest of the installer's own file as InstalledSha; nothing on any failure.
void RecordInstalledSha();
