#include "Drawer/core/file_copy.h"

#include <new>
#include <string>

#include "Drawer/core/action_errors.h"
#include "Drawer/core/file_system.h"
#include "common/long_path.h"
#include "common/write_whole.h"

namespace {

const DWORD kChunkBytes = 1u << 20;

struct Routine {
  CopyGoOn goOn;
  void* context;
};

DWORD CALLBACK AskGoOn(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                       HANDLE, void* data) {
  auto* routine = static_cast<Routine*>(data);
  bool on = routine->goOn(static_cast<uint64_t>(done.QuadPart), static_cast<uint64_t>(total.QuadPart),
                          routine->context);
  return on ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
}

// Wine's CopyFileExW copies without ever calling its progress routine, so a cancel would never come.
bool SystemCopyAsksItsRoutine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
}

BOOL FailWith(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL CopyFileInChunks(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  // Others may go on writing or even remove the source, as the system's own copy allows.
  HANDLE in = OpenPath(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!GetFileInformationByHandle(in, &info)) {
    DWORD error = GetLastError();
    CloseHandle(in);
    return FailWith(error);
  }
  uint64_t total = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  HANDLE out = OpenPath(to, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (out == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    CloseHandle(in);
    return FailWith(error);
  }
  char* buffer = new (std::nothrow) char[kChunkBytes];
  DWORD error = buffer ? 0 : ERROR_NOT_ENOUGH_MEMORY;
  uint64_t done = 0;
  while (!error) {
    if (goOn && !goOn(done, total, context)) {
      error = ERROR_REQUEST_ABORTED;
      break;
    }
    DWORD read = 0;
    if (!ReadFile(in, buffer, kChunkBytes, &read, nullptr)) {
      error = GetLastError();
      break;
    }
    if (read == 0) break;
    if (!WriteWhole(out, buffer, read)) error = GetLastError();
    done += read;
    if (!error && done > total) error = kErrorSourceChanged;  // it grows as it is read: no end to wait for
  }
  delete[] buffer;
  // What was read is the source as it was opened only when it ends at the size it had then, and its
  // size and write time are still those after the last read.
  if (!error) {
    BY_HANDLE_FILE_INFORMATION after = {};
    bool same = done == total && GetFileInformationByHandle(in, &after) && after.nFileSizeHigh == info.nFileSizeHigh &&
                after.nFileSizeLow == info.nFileSizeLow &&
                CompareFileTime(&after.ftLastWriteTime, &info.ftLastWriteTime) == 0;
    if (!same) error = kErrorSourceChanged;
  }
  if (!error) SetFileTime(out, nullptr, nullptr, &info.ftLastWriteTime);
  CloseHandle(out);
  CloseHandle(in);
  if (error) return FailWith(error);
  DWORD keep = info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (keep) SetPathAttributes(to, keep);
  return TRUE;
}

BOOL CopyFileWithProgress(const wchar_t* from, const wchar_t* to, CopyGoOn goOn, void* context) {
  static const bool systemAsks = SystemCopyAsksItsRoutine();
  if (!systemAsks) return CopyFileInChunks(from, to, goOn, context);
  Routine routine{goOn, context};
  std::wstring heldFrom, heldTo;
  return CopyFileExW(FileCallPath(from, heldFrom), FileCallPath(to, heldTo), goOn ? AskGoOn : nullptr, &routine, nullptr,
                     COPY_FILE_FAIL_IF_EXISTS);
}
