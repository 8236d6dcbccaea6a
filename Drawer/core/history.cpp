/*
 * Keeps the folder and query histories and works out which folder the quick view should show.
 * RecordItemOpened feeds the history and LastFolder from what the user opens, while
 * TrackForegroundFolder guesses ForegroundFolder from the title of the window in front.
 * RefreshQuickViewFolder draws on both, then falls back to open shell windows, recent items and
 * typed paths. The state is global and used here without locks.
 */
#include "Drawer/core/history.h"

#include <windows.h>
#include <exdisp.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "Drawer/core/access_time.h"
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/file_system.h"
#include "Drawer/core/history_rules.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/recent_items.h"
#include "Drawer/core/shell_link_file.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/window/panel_window.h"

// Once RecordItemOpened sets this, TrackForegroundFolder returns at once, so a guess from a title
// no longer replaces ForegroundFolder.
bool ForegroundFolderFrozen = false;
const QuickViewSeam kRealQuickViewSources = {FolderOfOpenShellWindow};
// The changeable copy that RefreshQuickViewFolder calls through; the constant above keeps the real
// function for putting back.
QuickViewSeam QuickViewSources = kRealQuickViewSources;

namespace {

const size_t kFolderHistoryMax = 12;
const size_t kQueryHistoryMax = 6;

bool IsDirectory(const std::wstring& path) {
  DWORD a = PathAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

struct ShortcutRecord {
  FILETIME written;
  std::wstring path;
};

std::wstring ShortcutTarget(IShellLinkW* link, IPersistFile* file, const std::wstring& path) {
  // Declared first so that it spans both reads of the shortcut below.
  AccessTimeGuard guard(path);
  if (!ReadShellLinkFacts(path).sound) return std::wstring();
  if (FAILED(file->Load(path.c_str(), 0))) return std::wstring();
  wchar_t target[MAX_PATH + 1] = {};
  // GetPath answers S_FALSE, also a success code, when the link has no path, so only S_OK will do.
  if (link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) return std::wstring();
  target[MAX_PATH] = 0;
  return target;
}

std::wstring UrlToPath(const std::wstring& url) {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD n = MAX_PATH;
  if (FAILED(PathCreateFromUrlW(url.c_str(), path, &n, 0))) return std::wstring();
  path[MAX_PATH] = 0;
  return path;
}

}  // namespace

void PushBrowseHistory(const std::wstring& folder) { PushUniqueFront(FolderHistory, folder, kFolderHistoryMax); }

void PushQueryHistory(const std::wstring& query) { PushUniqueFront(QueryHistory, query, kQueryHistoryMax); }

void RecordItemOpened(const std::wstring& path) {
  MarkUserOpened(path);
  std::wstring parent = ParentLocation(path);
  // An item without a parent is still marked as opened, but leaves the history, the ini file and
  // the freeze flag alone.
  if (parent.empty()) return;
  PushBrowseHistory(parent);
  // A parent that differs only in case keeps the spelling already stored.
  if (WideCompareNoCase(LastFolder, parent) != 0) LastFolder = parent;
  SaveDrawersIni();
  ForegroundFolderFrozen = true;
}

void TrackForegroundFolder() {
  if (ForegroundFolderFrozen) return;
  HWND front = GetForegroundWindow();
  if (!front || front == MainWindow) return;
  wchar_t title[513] = {};
  DWORD_PTR got = 0;
  // The other window must answer this itself, so a hung or slow one may hold up the panel for
  // about 60 ms at most before the attempt is dropped.
  if (!SendMessageTimeoutW(front, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG | SMTO_BLOCK, 60,
                           &got)) {
    return;
  }
  title[512] = 0;
  std::wstring text = title;
  if (text.empty()) return;
  // A full path in the title is preferred. Failing that, the title's stem is looked up in
  // FolderHistory, so a bare folder name is recognised only if it was browsed before.
  std::wstring folder = DrivePathInTitle(text, IsDirectory);
  if (folder.empty()) {
    std::wstring name = TitleStem(text);
    if (!name.empty() && name.size() <= 120 && name.find(L'\\') == std::wstring::npos) {
      folder = HistoryEntryNamed(FolderHistory, name);
    }
  }
  // The same folder again, in whatever case, causes no redraw.
  if (folder.empty() || WideCompareNoCase(folder, ForegroundFolder) == 0) return;
  ForegroundFolder = folder;
  RenderPanel();
}

std::wstring FolderOfOpenShellWindow() {
  IShellWindows* windows = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                reinterpret_cast<void**>(&windows));
  if (FAILED(hr) || !windows) {
    wchar_t line[80];
    wsprintfW(line, L"sw coinit fail hr=%08lX sw=%p", static_cast<unsigned long>(hr), static_cast<void*>(windows));
    AppendLogLine(line);
    return std::wstring();
  }
  std::wstring found;
  long count = 0;
  // A failed count becomes 0, which skips the loop and still releases the window list.
  if (FAILED(windows->get_Count(&count))) count = 0;
  HWND desktop = GetShellWindow();
  // Stops at the first window that yields a path, and looks at 256 entries at most.
  for (long i = 0; i < count && i < 256 && found.empty(); ++i) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = i;
    IDispatch* item = nullptr;
    if (windows->Item(index, &item) != S_OK || !item) continue;
    IWebBrowser2* browser = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) && browser) {
      SHANDLE_PTR hwnd = 0;
      BSTR url = nullptr;
      if (SUCCEEDED(browser->get_HWND(&hwnd)) && SUCCEEDED(browser->get_LocationURL(&url)) && url) {
        // An address that is no file URL, such as a web page, gives an empty path, and the search
        // moves on.
        std::wstring path = UrlToPath(url);
        if (reinterpret_cast<HWND>(hwnd) != desktop) found = path;
      }
      if (url) SysFreeString(url);
      browser->Release();
    }
    item->Release();
  }
  windows->Release();
  return found;
}

std::vector<std::wstring> RecentShortcutFolders(size_t shortcuts) {
  std::vector<std::wstring> out;
  wchar_t recent[MAX_PATH + 1] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_RECENT, nullptr, SHGFP_TYPE_CURRENT, recent)) || !recent[0]) return out;
  std::wstring folder = recent;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFolderEntries(folder, L"*.lnk", &fd);
  if (find == INVALID_HANDLE_VALUE) return out;
  std::vector<ShortcutRecord> records;
  do {
    // In a do loop, continue goes to the condition, so the next entry is still fetched.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    records.push_back({fd.ftLastWriteTime, JoinPath(folder, fd.cFileName)});
  } while (records.size() < 100000 && FindNextFileW(find, &fd));
  FindClose(find);
  // Newest first; shortcuts with equal times keep the order in which they were listed.
  std::stable_sort(records.begin(), records.end(), [](const ShortcutRecord& a, const ShortcutRecord& b) {
    return CompareFileTime(&a.written, &b.written) > 0;
  });
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return out;
  }
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    link->Release();
    return out;
  }
  // The limit counts shortcuts examined, not folders returned: with a limit of 10 and 3 targets
  // skipped, at most 7 folders come back. The same folder may appear more than once.
  for (size_t i = 0; i < records.size() && i < shortcuts; ++i) {
    std::wstring target = ShortcutTarget(link, file, records[i].path);
    // Tested before PathAttributes, which could wait long on an unreachable server.
    if (target.empty() || IsNetworkPath(target)) continue;
    DWORD a = PathAttributes(target);
    if (a == INVALID_FILE_ATTRIBUTES) continue;
    std::wstring candidate = (a & FILE_ATTRIBUTE_DIRECTORY) ? target : ParentLocation(target);
    if (!candidate.empty() && !IsThisPc(candidate)) out.push_back(candidate);
  }
  file->Release();
  link->Release();
  return out;
}

std::wstring FindRecentFolderFromRecentItems() {
  const std::vector<std::wstring>& folders = RecentItemFolders();
  return folders.empty() ? std::wstring() : folders.front();
}

std::wstring FolderFromTypedPaths() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\TypedPaths", 0,
                    KEY_READ, &key) != ERROR_SUCCESS) {
    return std::wstring();
  }
  std::wstring result;
  for (int n = 64; n >= 1 && result.empty(); --n) {
    wchar_t name[16];
    wsprintfW(name, L"url%d", n);
    wchar_t value[1025] = {};
    // The call overwrites this size, so it is set anew for each value. It leaves out the last of
    // the 1025 characters, which stays zero.
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) continue;
    // File URLs become paths, then trailing separators are cut while at least 4 characters remain:
    // "D:\Work\" becomes "D:\Work", but "D:\" keeps its back-slash, without which it would no
    // longer mean the drive's root.
    std::wstring text = value;
    if (text.compare(0, 8, L"file:///") == 0) {
      text = UrlToPath(text);
      if (text.empty()) continue;
    }
    while (text.size() >= 4 && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    if (!IsNetworkPath(text) && IsDirectory(text)) result = text;
  }
  RegCloseKey(key);
  return result;
}

void RefreshQuickViewFolder() {
  // LastFolder stays when it still exists and is in the history; otherwise a replacement is sought
  // below.
  if (!LastFolder.empty() && IsDirectory(LastFolder)) {
    for (const std::wstring& entry : FolderHistory) {
      if (WideCompareNoCase(entry, LastFolder) == 0) return;
    }
  }
  std::wstring candidate;
  // The history has its newest entry at the front, so this finds the latest folder that still
  // exists.
  for (const std::wstring& entry : FolderHistory) {
    if (IsDirectory(entry)) {
      candidate = entry;
      break;
    }
  }
  if (candidate.empty()) candidate = ForegroundFolder;
  // Each source is asked only when those before it gave nothing, so the COM and registry lookups
  // are skipped once a folder is known.
  if (candidate.empty()) candidate = QuickViewSources.openWindowFolder();
  if (candidate.empty()) candidate = FindRecentFolderFromRecentItems();
  if (candidate.empty()) candidate = FolderFromTypedPaths();
  // With no candidate at all, LastFolder keeps its old value, even if that folder is gone.
  if (candidate.empty()) return;
  LastFolder = candidate;
  AppendLogLine(L"quick view (hint) -> " + candidate);
}
