#include "Drawer/core/drop_copy.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <mutex>

#include "Drawer/core/action_errors.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/text_helpers.h"
#include "common/long_path.h"

BOOL (*DropFileCopy)(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) = CopyFileWithProgress;
BOOL (*DropRename)(const std::wstring& from, const std::wstring& to) = MovePathNoReplace;
DWORD DropRenameWaitMs = 100;

namespace {

const int kFreeNameTries = 999;
const int kCopyDepthMax = 64;
const size_t kCopyEntriesMax = 200000;
const DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool NameTaken(const std::wstring& name, void* folder) {
  return PathAttributes(JoinPath(*static_cast<const std::wstring*>(folder), name)) != INVALID_FILE_ATTRIBUTES;
}

std::wstring LastComponent(const std::wstring& path) {
  std::wstring trimmed = ToBackslashesNoTrailing(path);
  size_t slash = trimmed.rfind(L'\\');
  return slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
}

// The system's full form drops a final dot or blank ("foo." would become its look-alike "foo"): an
// absolute path is made full here, name for name.
std::wstring FullPath(const std::wstring& path) {
  std::wstring normal = NormalAbsolutePath(path);
  if (!normal.empty()) return normal;
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0 || n > 32768) return path;
  std::wstring out(n, L'\0');
  DWORD got = GetFullPathNameW(path.c_str(), n, &out[0], nullptr);
  if (got == 0 || got >= n) return path;
  out.resize(got);
  return out;
}

uint64_t Join64(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// What a source was when its copy began: a take-back removes a copy only while its source still is.
struct SourceState {
  std::wstring path;
  uint64_t size = 0;
  uint64_t writeTime = 0;
};

bool StillAsCopied(const SourceState& source) {
  WIN32_FILE_ATTRIBUTE_DATA now;
  if (!PathAttributesEx(source.path, &now)) return false;
  return Join64(now.nFileSizeHigh, now.nFileSizeLow) == source.size &&
         Join64(now.ftLastWriteTime.dwHighDateTime, now.ftLastWriteTime.dwLowDateTime) == source.writeTime;
}

void RemoveFile(const std::wstring& path) {
  SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
  DeleteFileAt(path);
}

void RemoveFolder(const std::wstring& path) {
  SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
  RemoveFolderAt(path);
}

// A folder and what lies below it, within the copy's bounds; reparse points are removed, not entered.
void RemoveTree(const std::wstring& folder, int depth, size_t& entries) {
  WIN32_FIND_DATAW fd;
  HANDLE h = depth > kCopyDepthMax ? INVALID_HANDLE_VALUE : FindFolderEntries(folder, L"*", &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!wcscmp(fd.cFileName, L".") || !wcscmp(fd.cFileName, L"..")) continue;
      if (++entries > kCopyEntriesMax) break;
      std::wstring path = JoinPath(folder, fd.cFileName);
      bool inside = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
      if (inside) {
        RemoveTree(path, depth + 1, entries);
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveFolder(path);
      } else {
        RemoveFile(path);
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveFolder(folder);
}

// A copied folder takes the source folder's times and attributes once its entries are in.
void KeepFolderTimes(const std::wstring& folder, const WIN32_FIND_DATAW& source) {
  HANDLE h = OpenPath(folder, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (h == INVALID_HANDLE_VALUE) return;
  SetFileTime(h, &source.ftCreationTime, &source.ftLastAccessTime, &source.ftLastWriteTime);
  CloseHandle(h);
}
void KeepFolderAttributes(const std::wstring& folder, DWORD attributes) {
  if (attributes & kKeptAttributes) SetPathAttributes(folder, attributes & kKeptAttributes);
}

struct Made {
  std::wstring path;
  bool folder;
  bool whole;          // a file copied to its end
  SourceState source;  // a file's
};

// The temporaries begun and not finished (with those an earlier start could not remove), saved beside
// drawers.ini before each copy begins and after it ends: a start removes exactly these.
std::mutex recordLock;
std::vector<std::wstring> recorded;

std::wstring RecordPath() {
  size_t slash = IniPath.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : IniPath.substr(0, slash + 1) + L"copies.txt";
}

void SaveRecordLocked() {
  std::wstring path = RecordPath();
  if (path.empty()) return;
  std::string bytes = FormatCopyRecord(recorded);
  DWORD err = 0;
  if (!ReplaceFileAtomically(path, {bytes}, &err)) {
    AppendLogLine(L"drop copy record not saved err=" + std::to_wstring(err));
  }
}

void RecordBegun(const std::wstring& temporary) {
  std::lock_guard<std::mutex> hold(recordLock);
  recorded.push_back(temporary);
  SaveRecordLocked();
}

void RecordEnded(const std::wstring& temporary) {
  std::lock_guard<std::mutex> hold(recordLock);
  auto at = std::find(recorded.begin(), recorded.end(), temporary);
  if (at == recorded.end()) return;
  recorded.erase(at);
  SaveRecordLocked();
}

std::vector<std::wstring> ReadRecord() {
  std::string bytes;
  std::wstring path = RecordPath();
  HANDLE h = path.empty() ? INVALID_HANDLE_VALUE
                          : OpenPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return {};
  char chunk[16384];
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(h, chunk, sizeof(chunk), &read, nullptr) || read == 0) break;
    bytes.append(chunk, read);
    if (bytes.size() >= kCopyRecordBytesMax) break;
  }
  CloseHandle(h);
  return ParseCopyRecord(bytes.data(), bytes.size());
}

unsigned long NextTemporarySerial() {
  static std::atomic<unsigned long> serial{0};
  return ++serial;
}

// One source's copy: what it created, so that a failed copy can take it back, and why it ended.
struct SourceCopy {
  const DropCopyControl* control;
  DropCopyProgress* progress;
  size_t entries = 0;
  DWORD error = 0;  // the first error that ended the copy
  bool stopped = false;
  std::vector<Made> made;  // in the order they were created
  std::vector<DropFailure> skipped;  // names inside a folder that were not copied, the first kept ones
  int skippedNames = 0;

  // After a name inside a folder failed: true when the copy goes on without it (its part-written file
  // removed) because only that name is at fault: held by another program, refused, a reserved name or
  // one another name takes in the copy, or a file whose source changed while it was copied. Anything
  // else (a stop, a full disk, a source that goes meanwhile) ends the whole source.
  bool SkipPast(const std::wstring& name) {
    const uint32_t namesOnly[] = {ERROR_ACCESS_DENIED,  ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION,
                                  ERROR_FILE_EXISTS,    ERROR_ALREADY_EXISTS,    ERROR_INVALID_PARAMETER,
                                  ERROR_INVALID_NAME,   ERROR_BAD_PATHNAME,      kErrorNameNotExact,
                                  kErrorSourceChanged};
    bool nameOnly = false;
    for (uint32_t e : namesOnly) nameOnly = nameOnly || error == e;
    if (stopped || !nameOnly) return false;
    if (!made.empty() && !made.back().folder && !made.back().whole) {
      RemoveFile(made.back().path);
      made.pop_back();
    }
    AppendLogLine(L"drop copy skipped err=" + std::to_wstring(error) + L" name=" + name);
    if (skipped.size() < static_cast<size_t>(kDropFailuresKept)) skipped.push_back({name, error});
    ++skippedNames;
    error = 0;
    return true;
  }

  bool Fail(DWORD code) {
    if (!error) error = code ? code : ERROR_GEN_FAILURE;
    return false;
  }
  bool StopNow() {
    if (control->stop && control->stop->load()) stopped = true;
    return stopped;
  }
  static bool GoOn(uint64_t, uint64_t, void* self) { return !static_cast<SourceCopy*>(self)->StopNow(); }
  bool CopyOneFile(const SourceState& from, const std::wstring& to) {
    if (StopNow()) return false;
    if (!DropFileCopy(from.path.c_str(), to.c_str(), GoOn, this)) {
      DWORD err = GetLastError();
      // The name was taken before the copy began: that file is not ours.
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return Fail(err);
      made.push_back({to, false, false, from});
      if (err == kErrorSourceChanged) return SourceChanged(from);
      return stopped ? false : Fail(err);
    }
    // A source whose size or write time moved meanwhile: the copy may mix old and new bytes.
    if (!StillAsCopied(from)) {
      made.push_back({to, false, false, from});
      return SourceChanged(from);
    }
    made.push_back({to, false, true, from});
    ++progress->filesCopied;
    if (control->progress) control->progress(*progress, control->context);
    return true;
  }
  bool SourceChanged(const SourceState& from) {
    AppendLogLine(L"drop source changed during its copy path=" + from.path);
    return Fail(kErrorSourceChanged);
  }
  // What this copy created goes again, newest first: a part-written file always, a whole one only
  // while its source is still there as it was copied (else it may be the only copy left). A folder
  // that holds anything else stays. Returns the whole files kept.
  int TakeBack() {
    int kept = 0;
    for (size_t i = made.size(); i-- > 0;) {
      const Made& m = made[i];
      if (m.folder) {
        RemoveFolder(m.path);
      } else if (!m.whole || StillAsCopied(m.source)) {
        RemoveFile(m.path);
      } else {
        ++kept;
      }
    }
    made.clear();
    return kept;
  }
};

// A folder copied entry by entry into a folder it creates, which takes the source's times and
// attributes once its entries are in; nothing existing is replaced.
// A name that cannot be copied (a clash of case, a reserved or held name) is skipped and noted, and the
// rest goes on; `shown` is the folder's name as the user reads it, from the dropped folder on.
bool CopyFolderTree(const std::wstring& from, const WIN32_FIND_DATAW& source, const std::wstring& to, int depth,
                    const std::wstring& shown, SourceCopy& copy) {
  if (depth > kCopyDepthMax) return copy.Fail(ERROR_FILENAME_EXCED_RANGE);
  if (copy.StopNow()) return false;
  if (!CreateFolderAt(to)) return copy.Fail(GetLastError());
  copy.made.push_back({to, true, false, {}});
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFolderEntries(from, L"*", &fd);
  if (h == INVALID_HANDLE_VALUE) return copy.Fail(GetLastError());
  bool ok = true;
  for (;;) {
    if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0) {
      if (++copy.entries > kCopyEntriesMax) {
        ok = copy.Fail(ERROR_NOT_ENOUGH_QUOTA);
        break;
      }
      std::wstring a = JoinPath(from, fd.cFileName), b = JoinPath(to, fd.cFileName);
      std::wstring name = shown + L"\\" + fd.cFileName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ok = CopyFolderTree(a, fd, b, depth + 1, name, copy);
      } else {
        // The file's own record, not the folder listing's, which may lag behind a file being written.
        WIN32_FILE_ATTRIBUTE_DATA now;
        bool fresh = PathAttributesEx(a, &now);
        if (!fresh) {
          now.nFileSizeHigh = fd.nFileSizeHigh;
          now.nFileSizeLow = fd.nFileSizeLow;
          now.ftLastWriteTime = fd.ftLastWriteTime;
        }
        SourceState state{a, Join64(now.nFileSizeHigh, now.nFileSizeLow),
                          Join64(now.ftLastWriteTime.dwHighDateTime, now.ftLastWriteTime.dwLowDateTime)};
        ok = copy.CopyOneFile(state, b);
      }
      if (!ok && !copy.SkipPast(name)) break;
      ok = true;
    }
    if (!FindNextFileW(h, &fd)) {
      DWORD err = GetLastError();
      if (err != ERROR_NO_MORE_FILES) ok = copy.Fail(err);
      break;
    }
  }
  FindClose(h);
  KeepFolderTimes(to, source);
  // The top folder takes its attributes with its name; a read-only one below it is done now.
  if (ok && depth > 0) KeepFolderAttributes(to, source.dwFileAttributes);
  return ok;
}

// A rename that another program's handle blocks for a moment (an indexer or a virus scanner reading a
// fresh file) is tried again for a bounded time.
bool RenameBlockedForAMoment(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}
const int kRenameTries = 30;  // about 3 s

bool RenameWhenFree(const std::wstring& from, const std::wstring& to, DWORD* error) {
  for (int attempt = 0;; ++attempt) {
    if (DropRename(from, to)) return true;
    *error = GetLastError();
    if (!RenameBlockedForAMoment(*error) || attempt + 1 >= kRenameTries) return false;
    Sleep(DropRenameWaitMs);
  }
}

// Gives the finished copy `temporary` the first free name for `name` in `target`, never replacing
// anything: a name taken meanwhile moves on to the next. Empty when no name could be given.
std::wstring GiveFreeName(const std::wstring& temporary, const std::wstring& name, const std::wstring& target,
                          DWORD* error) {
  *error = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::wstring free = FreeCopyName(name, NameTaken, const_cast<std::wstring*>(&target), kFreeNameTries);
    if (free.empty()) return std::wstring();
    std::wstring dest = JoinPath(target, free);
    if (RenameWhenFree(temporary, dest, error)) return dest;
    if (*error != ERROR_ALREADY_EXISTS && *error != ERROR_FILE_EXISTS) return std::wstring();
  }
  return std::wstring();
}

// One source under a temporary name beside its destination, which it leaves for the first free name
// of the target only once it is whole: a hard stop leaves no part of it under a name the drawer lists,
// and the record names the temporary for the next start to remove. A copy that fails or is stopped
// takes back what it made, keeping what may be the only copy; a whole copy that cannot take its name
// stays whole under the temporary one.
bool CopyUnderFreeName(const std::wstring& source, const std::wstring& target, SourceCopy& copy) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!PathAttributesEx(source, &data)) {
    copy.error = GetLastError();
    AppendLogLine(L"drop source missing err=" + std::to_wstring(copy.error) + L" path=" + source);
    return false;
  }
  bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::wstring name = LastComponent(source);
  int filesBefore = copy.progress->filesCopied;
  std::wstring temporary;
  bool ok = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = JoinPath(target, CopyTemporaryName(GetCurrentProcessId(), NextTemporarySerial()));
    RecordBegun(temporary);
    copy.error = 0;
    copy.skipped.clear();
    copy.skippedNames = 0;
    if (folder) {
      WIN32_FIND_DATAW fd = {};
      fd.dwFileAttributes = data.dwFileAttributes;
      fd.ftCreationTime = data.ftCreationTime;
      fd.ftLastAccessTime = data.ftLastAccessTime;
      fd.ftLastWriteTime = data.ftLastWriteTime;
      ok = CopyFolderTree(source, fd, temporary, 0, name, copy);
    } else {
      SourceState state{source, Join64(data.nFileSizeHigh, data.nFileSizeLow),
                        Join64(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
      ok = copy.CopyOneFile(state, temporary);
    }
    bool clash = !ok && !copy.stopped && copy.made.empty() &&
                 (copy.error == ERROR_FILE_EXISTS || copy.error == ERROR_ALREADY_EXISTS);
    if (!clash) break;
    RecordEnded(temporary);
  }
  if (ok) {
    DWORD err = 0;
    std::wstring dest = GiveFreeName(temporary, name, target, &err);
    RecordEnded(temporary);
    if (!dest.empty()) {
      if (folder) KeepFolderAttributes(dest, data.dwFileAttributes);
      return true;
    }
    // The copy is whole: a rename that failed is no reason to take it back.
    copy.made.clear();
    AppendLogLine(L"drop copy whole but not named err=" + std::to_wstring(err) + L" path=" + source + L" kept as " +
                  temporary);
    return false;
  }
  copy.skipped.clear();  // nothing of the source stays: it is named whole
  copy.skippedNames = 0;
  if (!copy.stopped) {
    AppendLogLine(L"drop copy failed err=" + std::to_wstring(copy.error) + L" copied=" +
                  std::to_wstring(copy.progress->filesCopied - filesBefore) + L" path=" + source);
  }
  int kept = copy.TakeBack();
  copy.progress->filesCopied = filesBefore + kept;
  if (kept > 0) {
    // The source changed or went meanwhile: what was copied whole may be all there is of it.
    DWORD err = 0;
    std::wstring dest = GiveFreeName(temporary, name, target, &err);
    if (folder && !dest.empty()) KeepFolderAttributes(dest, data.dwFileAttributes);
    AppendLogLine(L"drop copy kept " + std::to_wstring(kept) + L" files whose source changed or went, path=" + source +
                  L" as " + (dest.empty() ? temporary : dest));
  }
  // What could not be removed stays on the record for the next start.
  if (kept > 0 || PathAttributes(temporary) == INVALID_FILE_ATTRIBUTES) RecordEnded(temporary);
  return false;
}

}  // namespace

void RemoveCopyLeftovers() {
  std::vector<std::wstring> listed = ReadRecord(), left;
  for (const std::wstring& path : listed) {
    DWORD attributes = PathAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    // The drawer never makes a link under a temporary name: one there is another's, and is not entered.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      AppendLogLine(L"drop copy leftover left alone (a link) " + path);
      continue;
    }
    size_t entries = 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(path, 0, entries);
    } else {
      RemoveFile(path);
    }
    bool gone = PathAttributes(path) == INVALID_FILE_ATTRIBUTES;
    AppendLogLine((gone ? L"drop copy leftover removed " : L"drop copy leftover not removed ") + path);
    if (!gone && std::find(left.begin(), left.end(), path) == left.end()) left.push_back(path);
  }
  std::lock_guard<std::mutex> hold(recordLock);
  if (listed.empty() && recorded.empty()) return;
  for (const std::wstring& path : recorded) left.push_back(path);
  recorded = left;
  SaveRecordLocked();
}

DropCopyCounts CopyDroppedFiles(const std::vector<std::wstring>& sources, const std::wstring& target,
                                const DropCopyControl& control) {
  DropCopyCounts counts;
  counts.total = static_cast<int>(sources.size());
  if (target.empty()) return counts;
  std::wstring into = ToBackslashesNoTrailing(target), intoFull = FullPath(into);
  for (const std::wstring& source : sources) {
    if (PathAtOrBelow(intoFull, FullPath(source))) {
      AppendLogLine(L"drop refused target=" + target + L" lies in " + source);
      counts.refused = true;
      return counts;
    }
  }
  DropCopyProgress progress;
  for (const std::wstring& source : sources) {
    size_t slash = source.find_last_of(L"\\/");
    bool here = slash != std::wstring::npos &&
                WideCompareNoCase(ToBackslashesNoTrailing(source.substr(0, slash)), into) == 0;
    if (!here) {  // a file already in the drawer folder stays as it is
      SourceCopy copy{&control, &progress};
      if (CopyUnderFreeName(source, target, copy)) {
        ++counts.copied;
        for (DropFailure& f : copy.skipped) {
          if (counts.failures.size() < static_cast<size_t>(kDropFailuresKept)) counts.failures.push_back(std::move(f));
        }
        counts.failedNames += copy.skippedNames;
      } else if (!copy.stopped) {
        if (counts.failures.size() < static_cast<size_t>(kDropFailuresKept)) {
          counts.failures.push_back({LastComponent(source), copy.error ? copy.error : ERROR_GEN_FAILURE});
        }
        ++counts.failedNames;
      }
      if (copy.stopped) {
        counts.stopped = true;
        break;
      }
    }
    ++progress.sourcesDone;
    if (control.progress) control.progress(progress, control.context);
  }
  if (counts.stopped) {
    AppendLogLine(L"drop copy stopped copied=" + std::to_wstring(counts.copied) + L" of " +
                  std::to_wstring(counts.total) + L" files=" + std::to_wstring(progress.filesCopied) + L" into " +
                  target);
  } else {
    AppendLogLine(L"drop copied=" + std::to_wstring(counts.copied) + L" of " + std::to_wstring(counts.total) +
                  L" into " + target);
  }
  return counts;
}
