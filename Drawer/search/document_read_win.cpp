/*
 * Reads a whole document of 1 byte to 512 MiB into memory through one handle.
 */
#include <windows.h>

#include "Drawer/search/document_text.h"
#include "common/long_path.h"

bool ReadDocumentFile(const std::wstring& path, std::string& bytes) {
  std::wstring held;
  // SetFileTime below needs FILE_WRITE_ATTRIBUTES; the full sharing lets other programs go on
  // writing, renaming or deleting the file meanwhile.
  HANDLE h = CreateFileW(ExactPath(path.c_str(), held), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME keep;  // all bits set: reads through this handle leave the last-access time alone
  keep.dwLowDateTime = 0xFFFFFFFF;
  keep.dwHighDateTime = 0xFFFFFFFF;
  SetFileTime(h, nullptr, &keep, nullptr);
  LARGE_INTEGER size;
  bool ok = false;
  if (GetFileSizeEx(h, &size) && size.QuadPart >= 1 && size.QuadPart <= 0x20000000) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) && got > 0) {
      // A file that shrank after the size query gives fewer bytes, so the unread tail is cut off.
      bytes.resize(got);
      ok = true;
    }
  }
  CloseHandle(h);
  return ok;
}
