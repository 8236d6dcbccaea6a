// The full-disk file index: built once per run on a thread, kept in fileindex.bin and archindex.bin,
// adopted by the UI thread in one step.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Drawer/search/index_files.h"
#include "Drawer/search/live_index.h"

extern LiveIndex FileIndex;  // UI thread only
extern std::atomic<bool> IndexReady;
extern HWND IndexNotifyWindow;
extern std::wstring FileIndexPath;

// What a build walks and where it keeps its files. The default walks the fixed drives and keeps the
// files in the user's data folder; tests and the developer tool give their own.
struct IndexSeam {
  void (*roots)(std::vector<std::wstring>& out);
  std::wstring (*fileIndexPath)();
  std::wstring (*archiveIndexPath)();
};
extern const IndexSeam kRealIndexSeam;
extern IndexSeam IndexFiles;

void StartIndexBuild(HWND window);
DWORD WINAPI FileIndexThreadProc(LPVOID);
void InitFileIndexPath();

// Depth limit 3 when shallow, else 12; stops at 400,000 entries.
void WalkFolderTree(const std::wstring& dir, int depth, std::vector<std::wstring>& paths, std::vector<uint8_t>& isDirs,
                    bool shallow);

// One whole build on the calling thread: load, walk, list archives, save. The result is left in
// `entries` and `listings` (one per entry).
struct IndexBuildResult {
  IndexEntries entries;
  std::vector<std::string> listings;
  bool warm = false;
  bool rewrote = false;
};
void BuildFileIndex(IndexBuildResult& out);

// Writes the bytes to path + ".tmp", checks every write and replaces the file; false leaves the old one
// (also a read-only one, or one open elsewhere without write sharing).
bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes);
// 1 to maxBytes bytes read whole; false otherwise.
bool ReadWholeFile(const std::wstring& path, size_t maxBytes, std::string& out);
