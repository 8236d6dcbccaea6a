/*
 * Builds the file index on a worker thread and hands it to the UI thread. FileIndexThreadProc runs
 * BuildFileIndex, which loads the stored entries, walks the roots whole or just where folder times
 * changed, saves the result and then lists the archives. The finished LiveIndex goes into
 * StagedIndex, StagedPublished is set and a message is posted; CommitNewIndex then swaps it into
 * FileIndex. IndexRunning stays set from the start until that swap, so StagedIndex has one owner
 * at a time.
 */
#include "Drawer/search/file_index.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <set>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/file_system.h"
#include "Drawer/search/archive_file.h"
#include "Drawer/search/read_source_win.h"
#include "Drawer/window/panel_body_inputs.h"
#include "common/utf.h"

LiveIndex FileIndex;
std::atomic<bool> IndexReady{false};
HWND IndexNotifyWindow = nullptr;
std::wstring FileIndexPath;

namespace {

// Depth counts from 0 at a drive root. A folder at the limit is still listed: its subfolders
// become entries but are not opened.
const int kDepthLimit = 12;
const int kShallowDepthLimit = 3;

LiveIndex StagedIndex;  // the builder's until it posts the done notice, then the UI thread's
std::atomic<bool> StagedPublished{false};  // a built index waits in StagedIndex

// Compared with file names as well as folder names, at any depth, so a file named Boot is left out
// too.
const wchar_t* const kSkippedFolderNames[] = {
    L"$Recycle.Bin", L"System Volume Information", L"$WinREAgent", L"Windows", L"Program Files",
    L"Program Files (x86)", L"ProgramData", L"AppData", L"Recovery", L"Boot", L"PerfLogs", L"MSOCache",
    L"Config.Msi", L"node_modules", L".git", L".svn", L".cache"};
const wchar_t* const kIndexedArchiveExtensions[] = {L".zip", L".tar", L".rar", L".7z", L".iso", L".cab"};

void FixedDriveRoots(std::vector<std::wstring>& out) {
  out.clear();
  // Bit 0 of the mask stands for A:, bit 2 for C:. The trailing back-slash given to each root is
  // part of the key under which its time is stored.
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(drives & (1u << i))) continue;
    wchar_t root[4] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
    if (GetDriveTypeW(root) == DRIVE_FIXED) out.push_back(root);
  }
}

// Empty when the folder cannot be found; the build then neither reads nor saves that index file.
std::wstring DataFolderFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return std::wstring();
  std::wstring dir = std::wstring(folder) + L"\\Caskel";
  CreateFolderAt(dir);
  return dir + L"\\" + name;
}

std::wstring RealFileIndexPath() { return DataFolderFile(L"fileindex.bin"); }
std::wstring RealArchiveIndexPath() { return DataFolderFile(L"archindex.bin"); }

// A against the ASCII name B, A-Z ignoring case: the walk asks this of every entry, and the C
// library's _wcsicmp costs far more per call.
bool SameAsciiNoCase(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    wchar_t x = *a, y = *b;
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
    if (x != y) return false;
    // Reached with equal characters, so a zero here means both strings ended together.
    if (!x) return true;
  }
}

bool Skipped(const wchar_t* name) {
  if (!name[0] || name[0] == L'.' || name[0] == L'$') return true;
  for (const wchar_t* s : kSkippedFolderNames) {
    if (SameAsciiNoCase(name, s)) return true;
  }
  return false;
}

bool IsIndexedArchive(const std::wstring& path) {
  const wchar_t* ext = PathFindExtensionW(path.c_str());
  // Without an extension the pointer is at the terminating zero, which this test turns away.
  if (!ext || ext[0] != L'.') return false;
  for (const wchar_t* e : kIndexedArchiveExtensions) {
    if (SameAsciiNoCase(ext, e)) return true;
  }
  return false;
}

bool StatFile(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return PathAttributesEx(path, &data) != 0;
}

uint64_t Join64(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// Has the FolderStatFn signature so that PlanWarmBuild can call it; the context is unused. A file
// at the path or a failed query counts as not found.
FolderStat StatFolder(const std::wstring& path, void*) {
  FolderStat s;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (StatFile(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    s.found = true;
    s.lastWrite = Join64(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  }
  return s;
}

// Runs after the walks, which fill paths and isDir alone. A folder that cannot be read keeps 0,
// which differs from any nonzero time at the next warm build and so gets it walked again.
void TakeFolderTimes(IndexEntries& e) {
  e.dirTimes.assign(e.Count(), 0);
  for (size_t i = 0; i < e.Count(); ++i) {
    if (!e.isDir[i]) continue;
    FolderStat s = StatFolder(e.paths[i], nullptr);
    if (s.found) e.dirTimes[i] = s.lastWrite;
  }
}

RootTimes RootTimesNow(const std::vector<std::wstring>& roots) {
  RootTimes times;
  for (const std::wstring& root : roots) {
    FolderStat s = StatFolder(root, nullptr);
    // An absent root gets no line in the file, so PlanWarmBuild has it walked whole once it is
    // back.
    if (s.found) times[root] = s.lastWrite;
  }
  return times;
}

void Notify(UINT message, WPARAM w, LPARAM l) {
  HWND window = IndexNotifyWindow;
  if (window) PostMessageW(window, message, w, l);
}

// Empty for a failed open, an empty file or an archive that could not be listed. ListArchives
// stores nothing in that case, so the next build tries again.
std::string ListArchive(const std::wstring& path) {
  HANDLE h = OpenForReadKeepAccessTime(path);
  if (h == INVALID_HANDLE_VALUE) return std::string();
  std::string text;
  uint64_t size = 0;
  if (HandleFileSize(h, size) && size > 0) {
    HandleSource source(h);
    ArchiveFile archive;
    archive.file = &source;
    archive.size = size;
    ArchiveListing listing;
    if (archive.ListEntries(listing, PathFindExtensionW(path.c_str()))) text = ArchiveListingText(listing.names);
  }
  CloseHandle(h);
  return text;
}

// Gives one listing per entry at the same position, empty for folders and for files that are no
// archive. A stored listing is reused while both the last-write time and the size match; otherwise
// the archive is opened.
void ListArchives(const IndexEntries& e, std::vector<std::string>& listings) {
  listings.assign(e.Count(), std::string());
  ArchiveIndex stored;
  std::wstring archivePath = IndexFiles.archiveIndexPath ? IndexFiles.archiveIndexPath() : std::wstring();
  std::string bytes;
  if (!archivePath.empty() && ReadWholeFile(archivePath, kArchiveIndexBytesMax, bytes)) {
    ParseArchiveIndex(bytes.data(), bytes.size(), stored);
  }
  bytes.clear();
  bool dirty = false;
  for (size_t i = 0; i < e.Count(); ++i) {
    if (e.isDir[i] || !IsIndexedArchive(e.paths[i])) continue;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!StatFile(e.paths[i], data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    uint64_t lastWrite = Join64(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    uint64_t size = Join64(data.nFileSizeHigh, data.nFileSizeLow);
    auto found = stored.find(e.paths[i]);
    if (found != stored.end() && found->second.lastWrite == lastWrite && found->second.size == size) {
      listings[i] = found->second.listing;
      continue;
    }
    std::string text = ListArchive(e.paths[i]);
    if (text.empty()) continue;
    listings[i] = text;
    stored[e.paths[i]] = ArchiveIndexEntry{lastWrite, size, std::move(text)};
    dirty = true;
  }
  if (dirty && !archivePath.empty()) ReplaceFileBytes(archivePath, ArchiveIndexText(stored));
}

// A root whose own time changed: its files and folders as they are now, where a folder that the
// kept entries hold already stays as it was and a new one is walked.
void RelistRoot(const std::wstring& root, IndexEntries& kept) {
  // PlanWarmBuild has dropped the root's own files from the kept entries but left its folders.
  // Files can therefore be added freely below, while folders are checked against this set to avoid
  // duplicates.
  std::set<std::wstring> known;
  for (size_t i = 0; i < kept.Count(); ++i) {
    if (kept.isDir[i] && IsDirectlyInRoot(root, kept.paths[i])) known.insert(kept.paths[i]);
  }
  std::vector<std::wstring> paths;
  std::vector<uint8_t> isDirs;
  WalkFolderTree(root, kDepthLimit, paths, isDirs, false);  // at the limit: its own entries alone
  for (size_t i = 0; i < paths.size() && kept.Count() < kIndexEntriesMax; ++i) {
    if (isDirs[i] && known.count(paths[i])) continue;
    kept.paths.push_back(paths[i]);
    kept.isDir.push_back(isDirs[i]);
    // A folder directly in a drive root is at depth 1, as in a walk from the root itself.
    if (isDirs[i]) WalkFolderTree(paths[i], 1, kept.paths, kept.isDir, false);
  }
}

}  // namespace

const IndexSeam kRealIndexSeam = {FixedDriveRoots, RealFileIndexPath, RealArchiveIndexPath};
IndexSeam IndexFiles = kRealIndexSeam;

bool ReadWholeFile(const std::wstring& path, size_t maxBytes, std::string& out) {
  out.clear();
  HANDLE h = OpenPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  // Checked before the buffer is sized, so maxBytes bounds the allocation. The limit must also fit
  // a DWORD, as one ReadFile call takes the whole file.
  bool ok = GetFileSizeEx(h, &size) && size.QuadPart >= 1 && static_cast<uint64_t>(size.QuadPart) <= maxBytes;
  if (ok) {
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &read, nullptr) && read == out.size();
  }
  CloseHandle(h);
  if (!ok) out.clear();
  return ok;
}

bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes) {
  return ReplaceFileAtomically(path, {bytes}, nullptr);
}

void InitFileIndexPath() {
  if (FileIndexPath.empty() && IndexFiles.fileIndexPath) FileIndexPath = IndexFiles.fileIndexPath();
}

// Appends to both vectors in step without clearing them, so several roots can share one result. A
// folder's own entries come first, then the contents of its subfolders one after the other. The
// starting folder itself is not added.
void WalkFolderTree(const std::wstring& dir, int depth, std::vector<std::wstring>& paths, std::vector<uint8_t>& isDirs,
                    bool shallow) {
  if (depth > (shallow ? kShallowDepthLimit : kDepthLimit) || paths.size() >= kIndexEntriesMax) return;
  bool slashed = !dir.empty() && dir.back() == L'\\';
  std::wstring prefix = dir.empty() || slashed ? dir : dir + L"\\";
  WIN32_FIND_DATAW found;
  HANDLE find = FindFolderEntries(dir, L"*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::wstring> below;
  do {
    const wchar_t* name = found.cFileName;
    // Leaving out reparse points keeps junctions and links from leading the walk in circles. The
    // continue jumps to the loop condition, which fetches the next entry.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT)) {
      continue;
    }
    if (Skipped(name)) continue;  // "." and ".." begin with a dot
    paths.push_back(prefix + name);
    bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    isDirs.push_back(folder ? 1 : 0);
    if (folder && paths.size() < kIndexEntriesMax) below.push_back(paths.back());
  } while (paths.size() < kIndexEntriesMax && FindNextFileW(find, &found));
  // Closed before descending, so a walk holds one search handle at a time whatever its depth.
  FindClose(find);
  for (const std::wstring& sub : below) WalkFolderTree(sub, depth + 1, paths, isDirs, shallow);
}

// A cold build walks the roots; a warm one starts from the stored entries and walks just the parts
// the plan names. The file is saved again after a cold walk or a plan that asks for a rewalk.
void BuildFileIndex(IndexBuildResult& out) {
  IndexEntries& e = out.entries;
  e.Clear();
  out.warm = out.rewrote = false;
  InitFileIndexPath();
  std::vector<std::wstring> roots;
  if (IndexFiles.roots) IndexFiles.roots(roots);
  RootTimes rootTimes;
  std::string bytes;
  if (!FileIndexPath.empty() && ReadWholeFile(FileIndexPath, kFileIndexBytesMax, bytes)) {
    ParseFileIndex(bytes.data(), bytes.size(), e);
    TakeRootLines(e, roots, rootTimes);
  }
  bytes = std::string();
  // Covers a missing file, a rejected one and one that held nothing but root lines, since those
  // were taken out above.
  if (e.Count() == 0) {
    e.Clear();
    for (const std::wstring& root : roots) {
      if (e.Count() >= kIndexEntriesMax) break;
      WalkFolderTree(root, 0, e.paths, e.isDir, false);
    }
    out.rewrote = true;
  } else {
    out.warm = true;
    WarmPlan plan;
    PlanWarmBuild(e, rootTimes, roots, StatFolder, nullptr, plan);
    if (plan.rewalk) {
      const size_t total = plan.freshRoots.size() + plan.relistRoots.size() + plan.roots.size();
      size_t done = 0;
      auto progress = [&] { Notify(WM_APP_INDEX_PROGRESS, ++done, static_cast<LPARAM>(total)); };
      for (const std::wstring& root : plan.freshRoots) {
        WalkFolderTree(root, 0, plan.kept.paths, plan.kept.isDir, false);
        progress();
      }
      for (const std::wstring& root : plan.relistRoots) {
        RelistRoot(root, plan.kept);
        progress();
      }
      for (const std::wstring& root : plan.roots) {
        // Starting at the folder's real depth keeps the limit the same as in a walk from the drive
        // root: C:\A\B starts at 2 and has ten more levels below it.
        WalkFolderTree(root, RootDepth(root), plan.kept.paths, plan.kept.isDir, false);
        progress();
      }
      e = std::move(plan.kept);
      out.rewrote = true;
    }
  }
  if (out.rewrote) {
    // The plan's kept entries carry no times, so the times are read again for the whole list
    // before saving.
    TakeFolderTimes(e);
    if (!FileIndexPath.empty()) ReplaceFileBytes(FileIndexPath, FileIndexText(e, RootTimesNow(roots)));
  }
  // Comes after the save, so a long pass over the archives does not hold back the file index.
  ListArchives(e, out.listings);
}

DWORD WINAPI FileIndexThreadProc(LPVOID) {
  IndexBuildResult result;
  BuildFileIndex(result);
  LiveIndex built;
  BuildLiveIndex(result.entries, result.listings, built);
  result = IndexBuildResult();
  StagedIndex.Swap(built);
  // Set after the swap, so whoever takes the flag sees the complete index. From here on this
  // thread must not touch StagedIndex.
  StagedPublished.store(true);
  // IndexRunning stays set until the UI thread has adopted the index (CommitNewIndex).
  Notify(WM_APP_INDEX_DONE, 0, 0);
  return 0;
}

void StartIndexBuild(HWND window) {
  // Set before the thread is created, because the build posts its progress to this window.
  IndexNotifyWindow = window;
  if (IndexRunning.load() || IndexReady.load()) return;
  bool idle = false;
  // The check above can be passed by two callers at once; the exchange lets one of them through.
  if (!IndexRunning.compare_exchange_strong(idle, true)) return;
  HANDLE thread = CreateThread(nullptr, 0, FileIndexThreadProc, nullptr, 0, nullptr);
  if (!thread) {
    // Without this reset a failed thread start would block later attempts.
    IndexRunning.store(false);
    return;
  }
  CloseHandle(thread);
}

void CommitNewIndex() {
  // Any process can post the done notice: only a published build is adopted.
  if (!StagedPublished.exchange(false)) return;
  // The swap leaves the previous index in StagedIndex, to be released by the next two lines.
  FileIndex.Swap(StagedIndex);
  StagedIndex.Clear();
  LiveIndex().Swap(StagedIndex);  // give back the old copy's memory
  // Ready must be set before running is cleared. StartIndexBuild reads running first and ready
  // second, so it cannot find both false here and start a second build.
  IndexReady.exchange(true);
  IndexRunning.exchange(false);
}
