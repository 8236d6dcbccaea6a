#include "common/process_image.h"

std::wstring ProcessImagePath(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::wstring();
  wchar_t image[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  BOOL ok = QueryFullProcessImageNameW(process, 0, image, &size);
  CloseHandle(process);
  return ok ? std::wstring(image, size) : std::wstring();
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
