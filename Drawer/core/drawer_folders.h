// The drawer folders, their scan into items and drawers, the last-write cache, the folder picker
// and the folder watcher.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// DrawerRoot alone, or the user's and the public desktop.
std::vector<std::wstring> GetDrawerFolders();
// Appends the entries directly in `folder` to AllItems.
void ScanFolderItems(const std::wstring& folder);
// Rebuilds AllItems and every drawer's items, then increments ItemsGeneration.
void RescanDrawer();

// Last-write time as a 64-bit FILETIME, 0 when not available; cached per exact path text. A scan
// stores the time of every item it finds, so the drawers' items are answered without the disk.
uint64_t GetLastWriteTimeCached(const std::wstring& path);
void ClearLastWriteCache();
// The file-system query behind a cache miss; tests count its calls.
using FileAttributesFn = BOOL (*)(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* data);
extern FileAttributesFn ReadFileAttributes;
BOOL ReadFileAttributesFromDisk(const wchar_t* path, WIN32_FILE_ATTRIBUTE_DATA* data);

// The chosen folder, or empty when the user cancels or anything fails.
std::wstring PickDrawerFolder(HWND owner);

// The folder dialog itself; tests replace it to answer without a window.
// Returns the chosen path or empty; `title` and `startFolder` (may be empty) are what the dialog shows.
using FolderDialogFn = std::wstring (*)(HWND owner, const std::wstring& title, const std::wstring& startFolder);
extern FolderDialogFn FolderDialog;
std::wstring ShowFolderDialog(HWND owner, const std::wstring& title, const std::wstring& startFolder);

// Starts the watcher thread anew on the current drawer folders; it posts WM_APP_DIR_CHANGED to MainWindow.
void StartFolderWatch();
void StopFolderWatch();
