#include "Drawer/core/drop_copy.h"

#include <atomic>
#include <cwchar>

#include "Drawer/core/action_errors.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/text_helpers.h"

BOOL (*DropFileCopy)(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) = CopyFileWithProgress;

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

std::wstring FullPath(const std::wstring& path) {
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
  // one another name takes in the copy. Anything else (a stop, a full disk, a source that changes or
  // goes meanwhile) ends the whole source.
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
      return stopped ? false : Fail(err);
    }
    made.push_back({to, false, true, from});
    ++progress->filesCopied;
    if (control->progress) control->progress(*progress, control->context);
    return true;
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
        SourceState state{a, Join64(fd.nFileSizeHigh, fd.nFileSizeLow),
                          Join64(fd.ftLastWriteTime.dwHighDateTime, fd.ftLastWriteTime.dwLowDateTime)};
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

// Gives the finished copy `temporary` the first free name for `name` in `target`, never replacing
// anything: a name taken meanwhile moves on to the next. Empty when no name could be given.
std::wstring GiveFreeName(const std::wstring& temporary, const std::wstring& name, const std::wstring& target,
                          DWORD* error) {
  *error = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::wstring free = FreeCopyName(name, NameTaken, const_cast<std::wstring*>(&target), kFreeNameTries);
    if (free.empty()) return std::wstring();
    std::wstring dest = JoinPath(target, free);
    if (MovePathNoReplace(temporary, dest)) return dest;
    *error = GetLastError();
    if (*error != ERROR_ALREADY_EXISTS && *error != ERROR_FILE_EXISTS) return std::wstring();
  }
  return std::wstring();
}

// One source under a temporary name beside its destination, which it leaves for the first free name
// of the target only once it is whole: a hard stop leaves no part of it under a name the drawer lists.
// A copy that fails or is stopped takes back what it made, keeping what may be the only copy.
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
  }
  if (ok) {
    DWORD err = 0;
    std::wstring dest = GiveFreeName(temporary, name, target, &err);
    if (!dest.empty()) {
      if (folder) KeepFolderAttributes(dest, data.dwFileAttributes);
      return true;
    }
    ok = copy.Fail(err);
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
  return false;
}

}  // namespace

void RemoveCopyLeftovers(const std::vector<std::wstring>& folders) {
  for (const std::wstring& folder : folders) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFolderEntries(folder, L".caskel-copy-*", &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    std::vector<std::pair<std::wstring, bool>> found;
    do {
      if (found.size() < kCopyEntriesMax && IsCopyTemporaryName(fd.cFileName, wcsnlen(fd.cFileName, MAX_PATH))) {
        found.emplace_back(JoinPath(folder, fd.cFileName), (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    for (const auto& [path, isFolder] : found) {
      size_t entries = 0;
      if (isFolder) {
        RemoveTree(path, 0, entries);
      } else {
        RemoveFile(path);
      }
      bool gone = PathAttributes(path) == INVALID_FILE_ATTRIBUTES;
      AppendLogLine((gone ? L"drop copy leftover removed " : L"drop copy leftover not removed ") + path);
    }
  }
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
