#include "Drawer/core/file_helpers.h"

#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/core/html_assets.h"

std::wstring KnownFolderPath(REFKNOWNFOLDERID id) {
  PWSTR raw = nullptr;
  std::wstring path;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &raw)) && raw) path = raw;
  if (raw) CoTaskMemFree(raw);
  return path;
}

bool ReadAt(HANDLE file, uint64_t offset, void* buffer, uint32_t count) {
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file, pos, nullptr, FILE_BEGIN)) return false;
  DWORD read = 0;
  if (!ReadFile(file, buffer, count, &read, nullptr)) return false;
  return read == count;
}

bool HtmlLoadsLocalAssets(const std::wstring& path) {
  HANDLE file = OpenForReadKeepAccessTime(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::vector<uint8_t> buffer(kHtmlSniffBytes);
  DWORD read = 0;
  BOOL ok = ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
  CloseHandle(file);
  if (!ok || read == 0) return false;
  return HtmlBufferLoadsLocalAssets(buffer.data(), read);
}
