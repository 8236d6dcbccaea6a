#include "Drawer/core/drawers_ini.h"

#include <string>
#include <vector>

#include "Drawer/core/access_time.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini_format.h"
#include "Drawer/core/locations.h"

namespace {

// A settings file larger than this is not a drawers.ini and is treated as unreadable.
const DWORD kMaxIniBytes = 8u << 20;

bool WriteAll(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

bool ReplaceWithTemporary(const wchar_t* temporary, const wchar_t* target) {
  return MoveFileExW(temporary, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::vector<uint8_t> ReadIniBytes() {
  std::vector<uint8_t> bytes;
  HANDLE file = OpenForReadKeepAccessTime(IniPath);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  DWORD high = 0;
  DWORD size = GetFileSize(file, &high);
  if (size != INVALID_FILE_SIZE && high == 0 && size > 0 && size <= kMaxIniBytes) {
    bytes.resize(size);
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), size, &read, nullptr)) read = 0;
    bytes.resize(read);
  }
  CloseHandle(file);
  return bytes;
}

DrawersIniData CurrentState() {
  return DrawersIniData{DrawerTabs, LastFolder, LastQuery, DrawerRoot, FolderHistory, QueryHistory};
}

}  // namespace

const IniFileSeam kRealIniFiles = {WriteAll, ReplaceWithTemporary};
IniFileSeam IniFiles = kRealIniFiles;

void LoadDrawersIni() {
  std::vector<uint8_t> bytes;
  if (!IniPath.empty()) bytes = ReadIniBytes();
  std::wstring text = DecodeIniBytes(bytes.data(), bytes.size(), CP_ACP);
  if (text.empty()) {
    if (DrawerTabs.empty()) DrawerTabs.push_back(DrawerTab{L"Inbox", 0xD47800, kCategoryInbox, {}});
    return;
  }
  DrawersIniData data = CurrentState();
  ApplyIniSections(ParseIniText(text), IsUsablePath, data);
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
  std::string bytes = EncodeUtf16LeWithBom(FormatDrawersIni(CurrentState()));
  std::wstring temporary = IniPath + L".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = IniFiles.write(file, bytes.data(), 2) &&
            IniFiles.write(file, bytes.data() + 2, static_cast<DWORD>(bytes.size() - 2)) && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  if (ok) ok = IniFiles.replace(temporary.c_str(), IniPath.c_str());
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}
