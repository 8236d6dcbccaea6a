// Folder and query history and the quick-view folder.
#pragma once
#include <string>
#include <vector>

void RefreshQuickViewFolder();
// After another window came to the front: follows the foreground folder.
void TrackForegroundFolder();
void PushBrowseHistory(const std::wstring& folder);
void PushQueryHistory(const std::wstring& query);
// Bookkeeping just before an item is handed to the shell.
void RecordItemOpened(const std::wstring& path);
// Stops foreground tracking for the rest of the process once set.
extern bool ForegroundFolderFrozen;

// The newest folder behind the Recent items, once their read on a worker has answered.
std::wstring FindRecentFolderFromRecentItems();
std::wstring FolderFromTypedPaths();
// Folders behind the newest Recent-items shortcuts, newest first: at most `shortcuts` are read, and
// a target on a network path is never touched (it could keep the caller waiting), nor a shortcut
// whose structure is not sound. It reads through the platform's shortcut reader: off the window's thread.
std::vector<std::wstring> RecentShortcutFolders(size_t shortcuts);

// The open file-manager windows' folder; the default asks ShellWindows, tests give a stand-in.
struct QuickViewSeam {
  std::wstring (*openWindowFolder)();
};
extern QuickViewSeam QuickViewSources;
extern const QuickViewSeam kRealQuickViewSources;
std::wstring FolderOfOpenShellWindow();
