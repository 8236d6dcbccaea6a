/*
 * Keeps a file's last-access time unchanged while the program reads it. A direct read gets a
 * handle whose reads do not count as access. Where other code opens the file, guards share one
 * record per path in Guards: the first stores the time, later ones add a reference, and the last
 * writes it back. Guards.lock is held for each use of the map, file calls included.
 */
#include "Drawer/core/access_time.h"

#include <map>

#include "Drawer/core/file_system.h"

namespace {

struct GuardRecord {
  HANDLE handle = INVALID_HANDLE_VALUE;
  FILETIME savedAccess = {};
  int32_t references = 0;
  bool userOpened = false;
};

// The map of guarded paths and its lock, set up before the program entry runs.
struct GuardMap {
  CRITICAL_SECTION lock;
  std::map<std::wstring, GuardRecord> records;
  GuardMap() { InitializeCriticalSection(&lock); }
  ~GuardMap() { DeleteCriticalSection(&lock); }
};

GuardMap Guards;

HANDLE OpenShared(const wchar_t* path, DWORD access) {
  return OpenPath(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

HANDLE (*AccessTimeOpen)(const wchar_t* path, DWORD access) = OpenShared;

HANDLE OpenForReadKeepAccessTime(const std::wstring& path) {
  HANDLE file = AccessTimeOpen(path.c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES);
  if (file != INVALID_HANDLE_VALUE) {
    // Both halves at 0xFFFFFFFF are no date: they tell SetFileTime to stop access-time updates for
    // later operations on this handle. The call needs FILE_WRITE_ATTRIBUTES, hence the extra right
    // in the open.
    FILETIME keep = {0xFFFFFFFF, 0xFFFFFFFF};
    SetFileTime(file, nullptr, &keep, nullptr);
    return file;
  }
  // A read-only medium or an ACL that refuses attribute writes: read anyway, the access time moves.
  DWORD err = GetLastError();
  if (err != ERROR_ACCESS_DENIED && err != ERROR_WRITE_PROTECT) return file;
  return AccessTimeOpen(path.c_str(), GENERIC_READ);
}

AccessTimeGuard::AccessTimeGuard(const std::wstring& path) : path_(path) {
  EnterCriticalSection(&Guards.lock);
  auto it = Guards.records.find(path_);
  if (it == Guards.records.end()) {
    GuardRecord record;
    // Backup semantics let the path be a folder too.
    record.handle = OpenPath(path_, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (record.handle != INVALID_HANDLE_VALUE && !GetFileTime(record.handle, nullptr, &record.savedAccess, nullptr)) {
      CloseHandle(record.handle);
      record.handle = INVALID_HANDLE_VALUE;
    }
    // Entered even without a usable handle, so the references still balance; nothing is written
    // back then.
    it = Guards.records.emplace(path_, record).first;
  }
  ++it->second.references;
  LeaveCriticalSection(&Guards.lock);
}

AccessTimeGuard::~AccessTimeGuard() {
  EnterCriticalSection(&Guards.lock);
  auto it = Guards.records.find(path_);
  if (it != Guards.records.end()) {
    GuardRecord& record = it->second;
    // Tests the count before lowering it: of two guards, the first to end sees 2 and leaves 1, the
    // second sees 1 and restores.
    if (record.references-- <= 1) {
      if (record.handle != INVALID_HANDLE_VALUE) {
        if (!record.userOpened) SetFileTime(record.handle, nullptr, &record.savedAccess, nullptr);
        CloseHandle(record.handle);
      }
      Guards.records.erase(it);
    }
  }
  LeaveCriticalSection(&Guards.lock);
}

// Needs the same spelling the guard was given; a path without a live guard is ignored.
void MarkUserOpened(const std::wstring& path) {
  EnterCriticalSection(&Guards.lock);
  auto it = Guards.records.find(path);
  if (it != Guards.records.end()) it->second.userOpened = true;
  LeaveCriticalSection(&Guards.lock);
}
