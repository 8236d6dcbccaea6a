/*
 * Wraps small file jobs that need the system, chiefly replacing a file so that a failure midway
 * leaves the old contents in place. ReplaceFileAtomically first asks ReplaceBlockedError, then
 * fills a temporary file through the write function of a FileWriteSeam and swaps it in through the
 * replace function. The Win32 error is the shared channel: each step's code is picked up before a
 * later call can overwrite it.
 */
#include "Drawer/core/file_helpers.h"

#include "Drawer/core/access_time.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/html_assets.h"
#include "common/write_whole.h"

std::wstring KnownFolderPath(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) path = raw;
  // The shell wants this buffer freed whether its call succeeded or not, so the test is on the
  // pointer alone.
  if (raw) CoTaskMemFree(raw);
  return path;
}

namespace {

bool MoveOverTarget(const wchar_t* temporary, const wchar_t* target) {
  return MovePathReplacing(temporary, target) != 0;
}

const size_t kWriteChunkBytes = 1u << 30;

bool WritePart(HANDLE file, std::string_view part, const FileWriteSeam& files) {
  // A write takes a 32-bit size, so a larger part goes out in pieces: 2.5 GiB is written as 1, 1
  // and 0.5 GiB. An empty part writes nothing and succeeds.
  for (size_t at = 0; at < part.size();) {
    DWORD chunk = static_cast<DWORD>(part.size() - at < kWriteChunkBytes ? part.size() - at : kWriteChunkBytes);
    if (!files.write(file, part.data() + at, chunk)) return false;
    at += chunk;
  }
  return true;
}

}  // namespace

const FileWriteSeam kRealFileWrites = {WriteWhole, MoveOverTarget};

DWORD ReplaceBlockedError(const std::wstring& path) {
  DWORD attributes = PathAttributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
  // Sharing only reads makes this open fail while someone else holds the file open for writing.
  HANDLE file = OpenPath(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? 0 : err;
  }
  CloseHandle(file);
  return 0;
}

bool ReplaceFileAtomically(const std::wstring& path, std::initializer_list<std::string_view> parts, DWORD* error,
                           const FileWriteSeam& files) {
  DWORD err = ReplaceBlockedError(path);
  if (err) {
    if (error) *error = err;
    return false;
  }
  std::wstring temporary = path + L".tmp";
  HANDLE file = OpenPath(temporary, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return false;
  }
  // Clears any older code, so that a failure below is not reported with an unrelated error.
  SetLastError(0);
  bool ok = true;
  // After the first failed part the rest are skipped, which keeps that part's error as the last
  // one.
  for (std::string_view part : parts) ok = ok && WritePart(file, part, files);
  ok = ok && FlushFileBuffers(file);
  // Read before CloseHandle, which may change the last error.
  err = ok ? 0 : GetLastError();
  ok = CloseHandle(file) && ok;
  if (ok && !files.replace(temporary.c_str(), path.c_str())) {
    ok = false;
    err = GetLastError();
  }
  if (ok) return true;
  // The cause is already in err, so this delete may change the last error freely.
  DeleteFileAt(temporary);
  if (error) *error = err;
  return false;
}

bool HtmlLoadsLocalAssets(const std::wstring& path) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint8_t buffer[kHtmlSniffBytes];  // every rescan reads each page: no heap block for it
  DWORD read = 0;
  BOOL ok = ReadFile(file, buffer, static_cast<DWORD>(sizeof(buffer)), &read, nullptr);
  CloseHandle(file);
  // An unreadable or empty page counts as loading no local assets.
  if (!ok || read == 0) return false;
  return HtmlBufferLoadsLocalAssets(buffer, read);
}
