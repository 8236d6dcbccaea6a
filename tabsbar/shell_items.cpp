/*
 * Gets a program's icon from its file and starts programs through the shell. An icon is extracted
 * only after the file has passed the check.
 */
#include "tabsbar/shell_items.h"

#include <shellapi.h>

#include "Drawer/core/icon_file_check.h"
#include "common/handle_read.h"
#include "common/long_path.h"

namespace {

// The extractor decodes an icon image of any size whole: the file is checked first.
bool IconsSound(const std::wstring& path) {
  std::wstring held;
  // Full sharing lets the check open a file that others are using, provided their own sharing
  // allows reading.
  HANDLE h = CreateFileW(ExactPath(path.c_str(), held), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size = {};
  bool sound = GetFileSizeEx(h, &size) && size.QuadPart >= 0 &&
               IconFileIsSound(IconFileSource{h, static_cast<uint64_t>(size.QuadPart), ReadHandleAt});
  CloseHandle(h);
  return sound;
}

}  // namespace

HICON ExtractProgramIcon(const std::wstring& imagePath) {
  if (imagePath.empty() || !IconsSound(imagePath)) return nullptr;
  HICON large = nullptr, small = nullptr;
  std::wstring held;
  ExtractIconExW(ExactPath(imagePath.c_str(), held), 0, &large, &small, 1);
  if (small) {
    // Extracted icons must be destroyed: the unused large one goes here, unless both handles are
    // the same, and the caller owns the one returned.
    if (large && large != small) DestroyIcon(large);
    return small;
  }
  return large;
}

void StartProgramFile(const std::wstring& path, const std::wstring& folder) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // NOASYNC finishes the launch before the call returns; NO_UI suppresses error boxes. The
  // fallback call below has neither flag, so a second failure can show one.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = path.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
  }
}
