// ListLocation: one folder level, or This PC with Quick access, recent folders and drives.
#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/history.h"
#include "Drawer/core/history_rules.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/natural_order.h"
#include "Drawer/core/recent_items.h"
#include "Drawer/core/text_helpers.h"

namespace {

// The most recent folders shown under This PC, counted over all their sources together.
const size_t kRecentFolderMax = 10;
const size_t kDialogMruMax = 64;

// What one folder read yields; shared with a worker for network folders. The names lie one after
// another in one buffer, each ending in a zero.
struct FolderRead {
  std::vector<wchar_t> names;
  std::vector<NaturalEntry> entries;
  DWORD error = 0;   // FindFirstFileW's error, 0 when it opened
  bool cut = false;  // stopped at the read bound
};

void ReadFolder(const std::wstring& location, FolderRead& out) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFolderEntries(location, L"*", &fd);
  if (h == INVALID_HANDLE_VALUE) {
    out.error = GetLastError();
    return;
  }
  do {
    // In this do-while, `continue` still runs FindNextFileW, so a skipped entry does not stall the
    // loop.
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (!wcscmp(fd.cFileName, L".") || !wcscmp(fd.cFileName, L"..")) continue;
    size_t length = wcsnlen(fd.cFileName, MAX_PATH);
    if (IsCopyTemporaryName(fd.cFileName, length)) continue;  // a drop's copy, not whole yet
    // Tested only once another entry would be kept, so a folder holding exactly kListingReadMax
    // names is not marked as cut.
    if (out.entries.size() >= kListingReadMax) {
      out.cut = true;
      break;
    }
    NaturalEntry entry;
    // An offset stays valid when the buffer moves as it grows; a pointer would not.
    entry.offset = static_cast<uint32_t>(out.names.size());
    entry.length = static_cast<uint32_t>(length);
    entry.folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.names.insert(out.names.end(), fd.cFileName, fd.cFileName + length);
    out.names.push_back(0);
    out.entries.push_back(entry);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

// A network folder is read on a thread of its own; the panel waits a bounded time and shows nothing
// when the server does not answer (the thread ends on its own later).
void ReadFolderBounded(const std::wstring& location, FolderRead& out) {
  if (!IsNetworkPath(location)) return ReadFolder(location, out);
  struct Shared {
    std::mutex lock;
    FolderRead read;
    bool done = false;
  };
  // Shared ownership keeps the result alive for the worker when the caller has given up and
  // returned.
  auto shared = std::make_shared<Shared>();
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ready) return ReadFolder(location, out);
  // Each side closes a handle of its own, so the worker can still signal after the caller's wait
  // has run out and its handle is gone.
  HANDLE signal = nullptr;
  DuplicateHandle(GetCurrentProcess(), ready, GetCurrentProcess(), &signal, 0, FALSE, DUPLICATE_SAME_ACCESS);
  if (!signal) {
    CloseHandle(ready);
    return ReadFolder(location, out);
  }
  std::thread([shared, location, signal] {
    // The read goes into a local and the lock is taken only for the handover. Reading under the
    // lock would make the caller block on it after its timeout, for as long as the server takes.
    FolderRead read;
    ReadFolder(location, read);
    {
      std::lock_guard<std::mutex> hold(shared->lock);
      shared->read = std::move(read);
      shared->done = true;
    }
    SetEvent(signal);
    CloseHandle(signal);
  }).detach();
  DWORD wait = WaitForSingleObject(ready, kNetworkListWaitMs);
  CloseHandle(ready);
  std::lock_guard<std::mutex> hold(shared->lock);
  if (wait == WAIT_OBJECT_0 && shared->done) {
    out = std::move(shared->read);
  } else {
    // A result that arrives after the wait ran out is dropped, even if it is there by now.
    out.error = WAIT_TIMEOUT;
  }
}

int CompareOneChar(wchar_t a, wchar_t b) { return ChrCmpIW(a, b); }
// StrCmpLogicalW compares digit runs by value, so file2 comes before file10.
int CompareLogical(const wchar_t* a, const wchar_t* b) { return StrCmpLogicalW(a, b); }

// Returns true when the listing was cut short. A failed read is logged and gives an empty list and
// false.
bool ListFolder(const std::wstring& location, std::vector<std::wstring>& out) {
  if (location.empty() || location[0] == L':' || location[0] == L'@') return false;
  FolderRead read;
  ReadFolderBounded(location, read);
  if (ListingStageDone) ListingStageDone(kListingRead);
  // These two errors mean that there was nothing to enumerate, which is an empty folder and not a
  // failure.
  if (read.error != 0 && read.error != ERROR_FILE_NOT_FOUND && read.error != ERROR_NO_MORE_FILES) {
    AppendLogLine(L"list failed err=" + std::to_wstring(read.error) + L" path=" + location);
  }
  bool cut = read.cut || read.entries.size() > ListingKeep;
  if (cut) AppendLogLine(L"list cut at " + std::to_wstring(ListingKeep) + L" path=" + location);
  // Built on the first call and kept for the rest of the process.
  static const NaturalRanks ranks = MakeNaturalRanks(CompareOneChar);
  std::vector<uint32_t> order = NaturalListingOrder(ranks, read.names.data(), read.entries, ListingKeep, CompareLogical);
  if (ListingStageDone) ListingStageDone(kListingOrder);
  std::wstring prefix = JoinPath(location, L"");
  out.reserve(order.size());
  for (uint32_t i : order) {
    const NaturalEntry& e = read.entries[i];
    out.emplace_back();
    std::wstring& path = out.back();
    path.reserve(prefix.size() + e.length);
    path.append(prefix).append(read.names.data() + e.offset, e.length);
  }
  if (ListingStageDone) ListingStageDone(kListingPaths);
  return cut;
}

// Collects recent folders from several sources in the order offered, so an earlier source wins a
// place over a later one. `known` is borrowed and must outlive the gatherer.
struct RecentGather {
  const std::vector<std::wstring>* known;
  std::vector<std::wstring> folders;
  bool Full() const { return folders.size() >= kRecentFolderMax; }
  void Offer(const std::wstring& candidate) {
    if (Full() || candidate.empty() || ContainsNoCase(*known, candidate) || ContainsNoCase(folders, candidate)) return;
    if (!IsOutsideSystemFolders(candidate)) return;
    folders.push_back(candidate);
  }
};

std::vector<uint8_t> ReadBinaryValue(HKEY key, const wchar_t* name, DWORD limit) {
  std::vector<uint8_t> data(limit);
  DWORD size = limit, type = 0;
  // A value larger than `limit` makes the query fail, so the caller gets an empty vector and not a
  // truncated value.
  if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS || type != REG_BINARY ||
      size > limit) {
    return {};
  }
  data.resize(size);
  return data;
}

void OfferDialogHistory(RecentGather& gather) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER,
                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\LastVisitedPidlMRU", 0,
                    KEY_READ, &key) != ERROR_SUCCESS) {
    return;
  }
  std::vector<uint8_t> order = ReadBinaryValue(key, L"MRUListEx", 1024);
  // MRUListEx holds the order, newest first, and each index is the decimal name of another value:
  // index 12 is read from "12". The longest index has 10 digits, which fits `name`.
  for (uint32_t index : DialogMruOrder(order.data(), order.size(), kDialogMruMax)) {
    if (gather.Full()) break;
    wchar_t name[16];
    wsprintfW(name, L"%u", index);
    std::vector<uint8_t> value = ReadBinaryValue(key, name, 4096);
    size_t offset = 0;
    // Must come before SHGetPathFromIDListW, which is given no length and follows the item sizes
    // stored in the data.
    if (!DialogMruIdListOffset(value.data(), value.size(), &offset)) continue;
    wchar_t path[MAX_PATH + 1] = {};
    if (!SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(value.data() + offset), path)) continue;
    path[MAX_PATH] = 0;
    if (path[0] && !PathIsRootW(path)) gather.Offer(path);
  }
  RegCloseKey(key);
}

// The order here is the order shown: Quick access, the known folders that exist, recent folders
// between two rules, then drives.
void ListThisPc(std::vector<std::wstring>& out) {
  out.push_back(kQuickAccess);
  const KNOWNFOLDERID* ids[] = {&FOLDERID_Desktop, &FOLDERID_Downloads, &FOLDERID_Documents, &FOLDERID_Pictures};
  std::vector<std::wstring> known;
  for (const KNOWNFOLDERID* id : ids) {
    std::wstring path = KnownFolderPath(*id);
    if (!path.empty() && PathIsDirectoryW(path.c_str())) known.push_back(path);
  }
  out.insert(out.end(), known.begin(), known.end());

  RecentGather gather{&known, {}};
  for (const std::wstring& entry : FolderHistory) {
    if (!PathIsRootW(entry.c_str())) gather.Offer(entry);
  }
  // The later sources are consulted only while places remain, which spares their reads when the
  // folder history fills the list.
  if (!gather.Full()) {
    for (const std::wstring& folder : RecentItemFolders()) gather.Offer(folder);
  }
  if (!gather.Full()) OfferDialogHistory(gather);
  if (!gather.folders.empty()) {
    out.push_back(kSectionRule);
    out.insert(out.end(), gather.folders.begin(), gather.folders.end());
    out.push_back(kSectionRule);
  }

  wchar_t drives[512] = {};
  DWORD n = GetLogicalDriveStringsW(511, drives);
  // A result above 511 is the length needed, not the length written, so the buffer holds no usable
  // list.
  if (n == 0 || n > 511) return;
  // The strings lie one after another, each with its own zero: after "C:\" the step is 4
  // characters. An empty string ends the list.
  for (const wchar_t* d = drives; *d && d < drives + n; d += wcslen(d) + 1) {
    if (wcslen(d) != 3 || d[1] != L':') continue;
    UINT type = GetDriveTypeW(d);
    // Other kinds, such as optical and RAM drives, are left out.
    if (type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_REMOTE) out.push_back(d);
  }
}

}  // namespace

size_t ListingKeep = kListingMax;
// Called, when set, after the read, order and path stages of a folder listing, on the thread that
// asked for it; This PC does not call it.
void (*ListingStageDone)(int stage) = nullptr;

// Clears `out` first, so nothing of an earlier listing remains when the location is refused or its
// read fails.
bool ListLocation(const std::wstring& location, std::vector<std::wstring>& out) {
  out.clear();
  if (IsThisPc(location)) {
    ListThisPc(out);
    return false;
  }
  return ListFolder(location, out);
}
