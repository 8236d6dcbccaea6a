// Caskel's entry: start-up in order, the message loop, and shutdown.
#include "Drawer/core/app_main.h"

#include <ole2.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/gdiplus_include.h"
#include "common/hub.h"
#include "Drawer/core/crash_record.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "Drawer/core/drop_copy.h"
#include "Drawer/core/drop_target.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/file_helpers.h"
#include "Drawer/core/history.h"
#include "Drawer/core/panel_controller.h"
#include "Drawer/core/recent_items.h"
#include "Drawer/core/single_instance.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/decode_client.h"
#include "Drawer/preview/decode_helper.h"
#include "Drawer/preview/preview_shutdown.h"
#include "Drawer/window/drawer_timers.h"
#include "Drawer/window/drawer_wndproc.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/pointer_leave.h"
#include "Drawer/window/posted_records.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/ui_fonts.h"

namespace {

const wchar_t kClassName[] = L"CASKEL";

void SetUpDataFolder() {
  std::wstring roaming = KnownFolderPath(FOLDERID_RoamingAppData);
  if (roaming.empty()) return;
  std::wstring folder = roaming + L"\\Caskel";
  IniPath = folder + L"\\drawers.ini";
  SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
}

// Logged once the log's folder is known.
void LogReplace(unsigned long skippedPid, const std::wstring& note) {
  if (skippedPid != 0) AppendLogLine(L"replace skipped pid=" + std::to_wstring(skippedPid) + L" not Caskel.exe");
  if (!note.empty()) AppendLogLine(note);
}

bool CreateMainWindow(HINSTANCE instance) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DrawerWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  MainWindow = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, kClassName,
                               L"Caskel", WS_POPUP, 0, 0, 40, 200, nullptr, nullptr, instance, nullptr);
  return MainWindow != nullptr;
}

// Fills the last-write and icon caches for the newest items of the first drawer.
void WarmUp() {
  DWORD begin = GetTickCount();
  RefreshQuickViewFolder();
  if (!DrawerTabs.empty() && !DrawerTabs[0].items.empty()) {
    std::vector<std::pair<uint64_t, std::wstring>> byTime;
    for (const DrawerItem& item : DrawerTabs[0].items) byTime.emplace_back(GetLastWriteTimeCached(item.path), item.path);
    std::stable_sort(byTime.begin(), byTime.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    size_t n = std::min<size_t>(byTime.size(), 18);
    for (size_t i = 0; i < n; ++i) GetFileIconImage(byTime[i].second);
  }
  AppendLogLine(L"warm start " + std::to_wstring(GetTickCount() - begin) + L"ms");
}

bool StartedAsReplacement = false;

// The rest of the start, from the message loop's first idle turn (a timer comes only once no input or posted
// message waits), so that the warm-up does not hold back the first answer to the pointer.
void CALLBACK FinishStart(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  WarmUp();
  HubInit(AppInstance, MainWindow, HubToolDrawer);
  if (StartedAsReplacement && !DrawerTabs.empty()) {
    OpenDrawer(0);
    // The greeting goes back in as any drawer does once the pointer is not over it.
    WatchOpenedWithoutPointer(2000);
  }
  WarmStripRevealWhenIdle();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  AppInstance = instance;
  if (IsDecodeHelperCommandLine(GetCommandLineW())) return RunDecodeHelper();
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  InstallCrashRecords();
  if (FAILED(OleInitialize(nullptr))) return 0;

  bool replaced = false;
  unsigned long skippedPid = 0;
  std::wstring replaceNote;
  if (!ReplaceRunningInstance(&replaced, &skippedPid, &replaceNote)) {
    SetUpDataFolder();
    LogReplace(skippedPid, replaceNote);
    return 0;
  }

  ULONG_PTR gdiplusToken = 0;
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
  ViewWriteTime = GetLastWriteTimeCached;

  SetUpDataFolder();
  DrawerTabs.clear();
  CurrentTab = -1;
  LoadDrawersIni();
  LogReplace(skippedPid, replaceNote);
  AppendLogLine(L"start pid=" + std::to_wstring(GetCurrentProcessId()) + (replaced ? L" replaced" : L""));

  CreateMainWindow(instance);
  UpdatePanelMetrics();
  if (IDropTarget* target = DrawerDropTarget()) RegisterDragDrop(MainWindow, target);
  if (MainWindow) PlacePanelWindow();
  // The collapsed first frame shows neither items nor text: the watcher, the scan, the hook and the
  // fonts follow it. Nothing reaches the window before the message loop.
  RenderPanel();
  ShowWindow(MainWindow, SW_SHOWNOACTIVATE);
  StartAccentFromWallpaper(MainWindow);
  RecreateUiFonts(WindowDpi);
  RemoveCopyLeftovers();
  StartFolderWatch();  // armed before the scan, so a change in between is not lost
  RescanDrawer();
  SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnForegroundEvent, 0, 0,
                  WINEVENT_OUTOFCONTEXT);
  StartedAsReplacement = replaced;
  if (!SetTimer(nullptr, 0, USER_TIMER_MINIMUM, FinishStart)) FinishStart(nullptr, WM_TIMER, 0, 0);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  RevokeDragDrop(MainWindow);
  if (!StopDropCopies(5000)) AppendLogLine(L"drop copy still running at exit");
  WaitRecentItemsRead(2000);
  ShutDownPreviews();
  WaitAccentRead(3000);
  FreeAllPostedRecords();
  ClearIconCache();
  ClearTextCache();
  ClearBodyShellCache();
  ClearBodyBandCache();
  ClearTabStripCache();
  Gdiplus::GdiplusShutdown(gdiplusToken);
  OleUninitialize();
  return 0;
}
