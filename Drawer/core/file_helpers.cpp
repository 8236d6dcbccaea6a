#include "Drawer/core/file_helpers.h"

#include "Drawer/core/access_time.h"
#include "Drawer/core/html_assets.h"

std::wstring KnownFolderPath(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) path = raw;
  if (raw) CoTaskMemFree(raw);
  return path;
}

DWORD ReplaceBlockedError(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return ERROR_ACCESS_DENIED;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? 0 : err;
  }
  CloseHandle(file);
  return 0;
}

bool HtmlLoadsLocalAssets(const std::wstring& path) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  uint8_t buffer[kHtmlSniffBytes];  // every rescan reads each page: no heap block for it
  DWORD read = 0;
  BOOL ok = ReadFile(file, buffer, static_cast<DWORD>(sizeof(buffer)), &read, nullptr);
  CloseHandle(file);
  if (!ok || read == 0) return false;
  return HtmlBufferLoadsLocalAssets(buffer, read);
}
