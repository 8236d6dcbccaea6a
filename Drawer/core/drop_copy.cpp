#include "Drawer/core/drop_copy.h"

#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drop_rules.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/text_helpers.h"

BOOL (*DropFileCopy)(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) = CopyFileWithProgress;

namespace {

const int kFreeNameTries = 999;
const int kCopyDepthMax = 64;
const size_t kCopyEntriesMax = 200000;

bool NameTaken(const std::wstring& name, void* folder) {
  std::wstring path = JoinPath(*static_cast<const std::wstring*>(folder), name);
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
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

struct Made {
  std::wstring path;
  bool folder;
};

// One source's copy: what it created, so that a failed copy can take it back, and why it ended.
struct SourceCopy {
  const DropCopyControl* control;
  DropCopyProgress* progress;
  size_t entries = 0;
  DWORD error = 0;  // the first error that ended the copy
  bool stopped = false;
  std::vector<Made> made;  // in the order they were created

  bool Fail(DWORD code) {
    if (!error) error = code ? code : ERROR_GEN_FAILURE;
    return false;
  }
  bool StopNow() {
    if (control->stop && control->stop->load()) stopped = true;
    return stopped;
  }
  static bool GoOn(uint64_t, uint64_t, void* self) { return !static_cast<SourceCopy*>(self)->StopNow(); }
  static void RemoveFile(const std::wstring& path) {
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
  }
  bool CopyOneFile(const std::wstring& from, const std::wstring& to) {
    if (StopNow()) return false;
    if (!DropFileCopy(from.c_str(), to.c_str(), GoOn, this)) {
      DWORD err = GetLastError();
      // The name was taken before the copy began: that file is not ours.
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return Fail(err);
      // What a cancelled copy wrote goes at once; a failed one's goes with the rest of the source.
      if (stopped) {
        RemoveFile(to);
        return false;
      }
      made.push_back({to, false});
      return Fail(err);
    }
    made.push_back({to, false});
    ++progress->filesCopied;
    if (control->progress) control->progress(*progress, control->context);
    return true;
  }
  // Everything this copy created goes again, newest first; a folder that holds anything else stays.
  void TakeBack() {
    for (size_t i = made.size(); i-- > 0;) {
      if (made[i].folder) {
        RemoveDirectoryW(made[i].path.c_str());
      } else {
        RemoveFile(made[i].path);
      }
    }
    made.clear();
  }
};

// A folder copied entry by entry into a folder it creates; nothing existing is replaced.
bool CopyFolderTree(const std::wstring& from, const std::wstring& to, int depth, SourceCopy& copy) {
  if (depth > kCopyDepthMax) return copy.Fail(ERROR_FILENAME_EXCED_RANGE);
  if (copy.StopNow()) return false;
  if (!CreateDirectoryW(to.c_str(), nullptr)) return copy.Fail(GetLastError());
  copy.made.push_back({to, true});
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(JoinPath(from, L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return copy.Fail(GetLastError());
  bool ok = true;
  for (;;) {
    if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0) {
      if (++copy.entries > kCopyEntriesMax) {
        ok = copy.Fail(ERROR_NOT_ENOUGH_QUOTA);
        break;
      }
      std::wstring a = JoinPath(from, fd.cFileName), b = JoinPath(to, fd.cFileName);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ok = CopyFolderTree(a, b, depth + 1, copy);
      } else {
        ok = copy.CopyOneFile(a, b);
      }
      if (!ok) break;
    }
    if (!FindNextFileW(h, &fd)) {
      DWORD err = GetLastError();
      if (err != ERROR_NO_MORE_FILES) ok = copy.Fail(err);
      break;
    }
  }
  FindClose(h);
  return ok;
}

// One source under the first free name of the target; a name taken meanwhile moves on to the next.
// A copy that fails takes back what it made; a stopped one keeps what it copied whole.
bool CopyUnderFreeName(const std::wstring& source, const std::wstring& target, SourceCopy& copy) {
  DWORD a = GetFileAttributesW(source.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) {
    AppendLogLine(L"drop source missing err=" + std::to_wstring(GetLastError()) + L" path=" + source);
    return false;
  }
  std::wstring name = LastComponent(source);
  int filesBefore = copy.progress->filesCopied;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::wstring free = FreeCopyName(name, NameTaken, const_cast<std::wstring*>(&target), kFreeNameTries);
    if (free.empty()) return false;
    std::wstring dest = JoinPath(target, free);
    copy.error = 0;
    bool ok = (a & FILE_ATTRIBUTE_DIRECTORY) ? CopyFolderTree(source, dest, 0, copy) : copy.CopyOneFile(source, dest);
    if (ok) return true;
    if (copy.stopped) return false;
    bool clash = copy.made.empty() && (copy.error == ERROR_FILE_EXISTS || copy.error == ERROR_ALREADY_EXISTS);
    if (clash) continue;
    AppendLogLine(L"drop copy failed err=" + std::to_wstring(copy.error) + L" copied=" +
                  std::to_wstring(copy.progress->filesCopied - filesBefore) + L" path=" + source);
    copy.TakeBack();
    copy.progress->filesCopied = filesBefore;
    return false;
  }
  return false;
}

}  // namespace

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
      if (CopyUnderFreeName(source, target, copy)) ++counts.copied;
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
