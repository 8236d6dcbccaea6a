#include "tabsbar/window_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/usage.h"
#include "tabsbar/bar_config.h"
#include "tabsbar/bar_input.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_rows.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/bar_window.h"
#include "tabsbar/window_query.h"

namespace {

const wchar_t* const kExcludedClasses[] = {
    L"Progman", L"WorkerW", L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd", L"Windows.UI.Core.CoreWindow",
    L"MultitaskingViewFrame", L"ForegroundStaging", L"XamlExplorerHostIslandWindow", L"LumvexWindow",
    L"LumvexPreviewWindow"};

// One icon per process, kept while a listed window belongs to that process. A process is known by its id
// and image path as its window's entry read them when it was listed: a process that was given the id of an
// ended one neither takes over its icon nor keeps it alive.
struct ProcessIcon {
  DWORD processId;
  std::wstring image;
  HICON icon;  // owned; may be null
};
std::vector<ProcessIcon> ProcessIconCache;

bool SameProcess(const WindowEntry& entry, DWORD processId, const std::wstring& image) {
  return entry.processId == processId && entry.image == image;
}

// Destroys the icons of processes that no listed window belongs to any more.
void PruneProcessIcons() {
  for (size_t i = ProcessIconCache.size(); i-- > 0;) {
    const ProcessIcon& cached = ProcessIconCache[i];
    bool listed = std::any_of(WindowList.begin(), WindowList.end(), [&cached](const WindowEntry& e) {
      return SameProcess(e, cached.processId, cached.image);
    });
    if (listed) continue;
    if (cached.icon) DestroyIcon(cached.icon);
    ProcessIconCache.erase(ProcessIconCache.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

HICON CachedProcessIcon(DWORD processId, const std::wstring& image) {
  for (const ProcessIcon& cached : ProcessIconCache) {
    if (cached.processId == processId && cached.image == image) return cached.icon;
  }
  HICON icon = image.empty() ? nullptr : Query.extractImageIcon(image);
  ProcessIconCache.push_back({processId, image, icon});
  return icon;
}

HICON WindowIcon(HWND window, DWORD processId, const std::wstring& image) {
  const WPARAM kinds[] = {ICON_SMALL2, ICON_SMALL, ICON_BIG};
  for (WPARAM kind : kinds) {
    if (HICON icon = Query.askWindowIcon(window, kind)) return icon;
  }
  if (HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM))) return icon;
  if (HICON icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON))) return icon;
  return CachedProcessIcon(processId, image);
}

// File name of a process image without folder and without a final ".exe"; empty when the path is.
std::wstring ExeNameOf(const std::wstring& path, size_t capacity) {
  if (capacity == 0 || path.empty()) return std::wstring();
  size_t slash = path.find_last_of(L'\\');
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (name.size() > capacity - 1) name.resize(capacity - 1);
  size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && CompareNoCase(name.substr(dot), L".exe") == 0) name.resize(dot);
  return name;
}

// The bar window whose timer 13 runs; set once, so that frequent refreshes do not restart it.
HWND WatchingWindow = nullptr;

void WatchWindows() {
  if (BarWindow == WatchingWindow) return;
  if (WatchingWindow) KillTimer(WatchingWindow, BAR_TIMER_LIST_CHECK);
  WatchingWindow = BarWindow;
  if (BarWindow) SetTimer(BarWindow, BAR_TIMER_LIST_CHECK, 500, nullptr);
}

bool Refreshing = false;
bool RefreshDeferred = false;
void RefreshListedWindows(bool locate);

std::wstring WindowTitle(HWND window, const std::wstring& exeName) {
  wchar_t text[192] = {};
  int n = GetWindowTextW(window, text, 192);
  if (n > 0) return std::wstring(text, std::min(n, 191));
  return exeName.substr(0, 191);
}

// The window text as the system holds it, read without sending the window a message.
std::wstring HeldText(HWND window) {
  wchar_t text[192] = {};
  int n = InternalGetWindowText(window, text, 192);
  return n > 0 ? std::wstring(text, std::min(n, 191)) : std::wstring();
}

// A window's icon may change without its title (WM_SETICON), and no event says so for another process's
// window: every refresh asks again; the answers are bounded and the process icon stays cached.
void RefreshEntry(WindowEntry& entry) {
  HWND window = ToHwnd(entry.hwnd);
  entry.heldText = HeldText(window);
  entry.icon = WindowIcon(window, entry.processId, entry.image);
  std::wstring title = WindowTitle(window, entry.exeName);
  if (title == entry.title) return;
  entry.title = title;
  BarLog("title hwnd=%p title=%s", static_cast<void*>(window), ToUtf8Ring(entry.title.c_str()));
}

}  // namespace

bool IsTabbableWindow(HWND window) {
  wchar_t cls[128] = {};
  if (GetClassNameW(window, cls, 128) == 0) return false;
  for (const wchar_t* excluded : kExcludedClasses) {
    if (wcscmp(cls, excluded) == 0) return false;
  }
  LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (ex & WS_EX_TRANSPARENT) return false;
  if ((ex & WS_EX_TOOLWINDOW) && !(ex & WS_EX_APPWINDOW)) return false;
  HWND owner = GetWindow(window, GW_OWNER);
  if (owner && owner != window && IsWindow(owner) && !(ex & WS_EX_APPWINDOW)) return false;
  wchar_t text[192] = {};
  return GetWindowTextW(window, text, 192) > 0;
}

bool IsCandidateWindow(HWND window) {
  return window && window != BarWindow && IsWindowVisible(window) && !Query.isCloaked(window) &&
         IsTabbableWindow(window);
}

BOOL CALLBACK CollectCandidatesProc(HWND window, LPARAM param) {
  if (IsCandidateWindow(window)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

int FindListedWindow(HWND window) {
  for (size_t i = 0; i < WindowList.size(); ++i) {
    if (WindowList[i].hwnd == ToHandle(window)) return static_cast<int>(i);
  }
  return -1;
}

BOOL CALLBACK AddNewWindowsProc(HWND window, LPARAM) {
  if (IsCandidateWindow(window) && FindListedWindow(window) < 0) AddWindowEntry(window);
  return TRUE;
}

size_t ProcessIconCount() { return ProcessIconCache.size(); }

// A listed window's process is the one its entry read: only a window that is not listed is asked for it.
HICON GetWindowIcon(HWND window) {
  int listed = FindListedWindow(window);
  if (listed >= 0) {
    const WindowEntry& entry = WindowList[static_cast<size_t>(listed)];
    return WindowIcon(window, entry.processId, entry.image);
  }
  DWORD pid = Query.windowProcessId(window);
  return WindowIcon(window, pid, Query.processImagePath(pid));
}

void AddWindowEntry(HWND window) {
  WindowEntry entry;
  entry.hwnd = ToHandle(window);
  entry.processId = Query.windowProcessId(window);
  entry.image = Query.processImagePath(entry.processId);
  entry.exeName = ExeNameOf(entry.image, 80);
  entry.title = WindowTitle(window, entry.exeName);
  entry.heldText = HeldText(window);
  entry.icon = WindowIcon(window, entry.processId, entry.image);
  size_t at = InsertIndexFor(WindowList, entry);
  WindowList.insert(WindowList.begin() + at, entry);
  BarLog("add hwnd=%p pid=%lu title=%s", static_cast<void*>(window), static_cast<unsigned long>(entry.processId),
         ToUtf8Ring(entry.title.c_str()));
}

int ForegroundListIndex() {
  HWND fg = Query.foregroundWindow();
  if (!fg) return -1;
  int index = FindListedWindow(fg);
  if (index >= 0) return index;
  HWND root = GetAncestor(fg, GA_ROOTOWNER);
  if (root && root != fg) return FindListedWindow(root);
  return -1;
}

bool ForegroundUnmarked() {
  // The bar itself is in front only while its menu or colour chooser is open: the tab stays marked.
  if (BarUi.menuOpen || (BarWindow && Query.foregroundWindow() == BarWindow)) return false;
  int index = ForegroundListIndex();
  WindowHandle listed = index >= 0 ? WindowList[static_cast<size_t>(index)].hwnd : 0;
  return listed != BarUi.locatedWindow;
}

namespace {

bool ListedWindowGone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window) || Query.isCloaked(window); }

BOOL CALLBACK FindUnlistedProc(HWND window, LPARAM param) {
  if (!IsCandidateWindow(window) || FindListedWindow(window) >= 0) return TRUE;
  *reinterpret_cast<bool*>(param) = true;
  return FALSE;
}

}  // namespace

bool WindowListStale() {
  for (const WindowEntry& entry : WindowList) {
    HWND window = ToHwnd(entry.hwnd);
    if (ListedWindowGone(window) || HeldText(window) != entry.heldText) return true;
  }
  bool unlisted = false;
  Query.enumWindows(FindUnlistedProc, reinterpret_cast<LPARAM>(&unlisted));
  return unlisted;
}

void RefreshWindowList(bool locate) {
  // Entries are held by reference across window queries: a refresh asked for meanwhile (by a message
  // that reached the bar) runs later, from the refresh timer.
  if (Refreshing) {
    RefreshDeferred = true;
    return;
  }
  Refreshing = true;
  RefreshListedWindows(locate);
  Refreshing = false;
  if (RefreshDeferred) {
    RefreshDeferred = false;
    ArmRefreshTimer();
  }
}

namespace {

void RefreshListedWindows(bool locate) {
  for (size_t i = WindowList.size(); i-- > 0;) {
    HWND window = ToHwnd(WindowList[i].hwnd);
    if (ListedWindowGone(window)) {
      BarLog("drop hwnd=%p", static_cast<void*>(window));
      DropSnapshot(window);
      Activation.stamps.erase(WindowList[i].hwnd);
      WindowList.erase(WindowList.begin() + i);
    } else {
      RefreshEntry(WindowList[i]);
    }
  }
  HWND fg = Query.foregroundWindow();
  if (fg) Activation.stamps[ToHandle(fg)] = ++Activation.counter;
  Query.enumWindows(AddNewWindowsProc, 0);
  PruneProcessIcons();
  BuildRows();

  int rowCount = static_cast<int>(Rows.size());
  if (locate) {
    BarUi.activeRow = -1;
    int index = -1;
    if (fg) {
      index = FindListedWindow(fg);
      if (index < 0) index = FindListedWindow(GetAncestor(fg, GA_ROOTOWNER));
    }
    WindowHandle located = 0;
    if (index >= 0) {
      for (int r = 0; r < rowCount; ++r) {
        if (index >= Rows[r].first && index < Rows[r].first + Rows[r].count) BarUi.activeRow = r;
      }
      located = WindowList[static_cast<size_t>(index)].hwnd;
      // Only a newly active window is scrolled into view: a refresh that changed nothing leaves the
      // strip where the user scrolled it.
      if (BarUi.activeRow >= 0 && located != BarUi.locatedWindow) EnsureRowVisible(BarUi.activeRow);
    }
    BarUi.locatedWindow = located;
  } else {
    if (BarUi.activeRow >= rowCount) BarUi.activeRow = rowCount - 1;
    if (BarUi.activeRow >= 0) EnsureRowVisible(BarUi.activeRow);
  }
  if (BarUi.hoverRow >= rowCount) BarUi.hoverRow = -1;
  RefreshPreviewTarget();
  if (!WindowList.empty()) RaiseUsagePeak(WindowList.size());
  WatchWindows();
}

}  // namespace
