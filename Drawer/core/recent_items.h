// The folders behind the Recent items, read once on a worker thread: the platform's shortcut reader
// never runs on the window's thread, and the start does not wait for it. The answer comes to the
// window as WM_APP_RECENT_READY.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// Starts the read once (nothing without a window to answer to).
void StartRecentItemsRead();
// The folders read, newest first; empty until the answer came (asking starts the read).
const std::vector<std::wstring>& RecentItemFolders();
// The window's handler of WM_APP_RECENT_READY: keeps the folders, then the quick-view folder and a
// This PC listing are chosen again with them.
void OnRecentItemsRead(LPARAM record);
// At shutdown: waits up to `ms` for a read still running.
void WaitRecentItemsRead(DWORD ms);
