#include "Drawer/core/drawers_ini.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini_format.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/locations.h"

namespace {

// Set when the file on disk was not read whole: the first save keeps it as drawers.ini.bak.
bool IniNeedsBackup = false;

const DWORD kReadChunkBytes = 16u << 20;

// The whole file; `whole` is false when it exists but could not be read to its end (unreadable,
// too large to hold, changed while read).
std::vector<uint8_t> ReadIniBytes(bool* whole) {
  std::vector<uint8_t> bytes;
  HANDLE file = OpenForReadKeepAccessTime(IniPath);
  if (file == INVALID_HANDLE_VALUE) {
    *whole = PathAttributes(IniPath) == INVALID_FILE_ATTRIBUTES;
    return bytes;
  }
  LARGE_INTEGER size = {};
  *whole = GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) < SIZE_MAX / 4;
  if (*whole) {
    try {
      bytes.resize(static_cast<size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
      *whole = false;
    }
  }
  size_t done = 0;
  while (*whole && done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, kReadChunkBytes)), read = 0;
    if (!ReadFile(file, bytes.data() + done, chunk, &read, nullptr) || read == 0) *whole = false;
    done += read;
  }
  bytes.resize(done);
  CloseHandle(file);
  return bytes;
}

// Keeps the file that was not read whole beside it, once: an older .bak is never replaced.
// False when the copy could not be made (the file is then not saved over).
bool KeepUnreadIni() {
  std::wstring backup = IniPath + L".bak";
  if (CopyFileNoReplace(IniPath, backup)) {
    AppendLogLine(L"ini not read whole, kept as drawers.ini.bak");
  } else {
    DWORD err = GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
      AppendLogLine(L"ini not read whole, drawers.ini.bak already kept");
    } else if (PathAttributes(IniPath) != INVALID_FILE_ATTRIBUTES) {
      AppendLogLine(L"ini backup failed err=" + std::to_wstring(err));
      return false;
    }
  }
  IniNeedsBackup = false;
  return true;
}

bool SaveFailed(DWORD err) {
  AppendLogLine(L"ini save failed err=" + std::to_wstring(err));
  return false;
}

DrawersIniData CurrentState() {
  return DrawersIniData{DrawerTabs, LastFolder, LastQuery, DrawerRoot, FolderHistory, QueryHistory};
}

}  // namespace

FileWriteSeam IniFiles = kRealFileWrites;

void LoadDrawersIni() {
  std::vector<uint8_t> bytes;
  bool whole = true;
  if (!IniPath.empty()) bytes = ReadIniBytes(&whole);
  DrawersIniData data = CurrentState();
  bool parsed = false;
  try {
    whole = whole && IniBytesDecodeWhole(bytes.data(), bytes.size());
    std::wstring text = DecodeIniBytes(bytes.data(), bytes.size(), CP_ACP);
    std::vector<uint8_t>().swap(bytes);
    if (!text.empty()) {
      ApplyIniSections(ParseIniText(text), IsUsablePath, data);
      parsed = true;
    }
  } catch (const std::bad_alloc&) {
    whole = false;
    data = CurrentState();
  }
  IniNeedsBackup = !whole;
  if (!parsed) {
    if (DrawerTabs.empty()) DrawerTabs.push_back(DrawerTab{L"Inbox", 0xD47800, kCategoryInbox, {}});
    return;
  }
  DrawerTabs = std::move(data.tabs);
  LastFolder = std::move(data.lastFolder);
  LastQuery = std::move(data.lastQuery);
  DrawerRoot = std::move(data.drawerRoot);
  FolderHistory = std::move(data.folderHistory);
  QueryHistory = std::move(data.queryHistory);
  SaveDrawersIni();
}

bool SaveDrawersIni() {
  if (IniPath.empty()) return false;
  if (IniNeedsBackup && !KeepUnreadIni()) return false;
  std::string bytes = EncodeUtf16LeWithBom(FormatDrawersIni(CurrentState()));
  std::string_view all = bytes;
  DWORD err = 0;
  if (ReplaceFileAtomically(IniPath, {all.substr(0, 2), all.substr(2)}, &err, IniFiles)) return true;
  return SaveFailed(err);
}
