/*
 * Finds the program path of a running process and cuts file names from paths.
 */
#include "common/process_image.h"

#include <vector>

std::wstring ProcessImagePath(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return std::wstring();
  // Long-path installs exceed MAX_PATH: grow the buffer up to the longest path the system takes.
  std::wstring result;
  for (DWORD capacity = MAX_PATH; capacity <= 32768; capacity *= 2) {
    std::vector<wchar_t> image(capacity);
    DWORD size = capacity;
    if (QueryFullProcessImageNameW(process, 0, image.data(), &size)) {
      // On success size is the length without the terminator, so the buffer's unused tail stays
      // out.
      result.assign(image.data(), size);
      break;
    }
    // Only a short buffer is worth a retry; another error leaves the result empty.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  CloseHandle(process);
  return result;
}

// A path ending in a slash gives an empty name.
std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
