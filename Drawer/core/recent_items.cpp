/*
 * Reads the recent folders on a worker thread and hands them to the window by a posted record. The
 * worker issues the record, the window adopts it, copies the list and frees it, so the shared list
 * is never touched by the worker. Asking for the folders starts the read and returns at once,
 * possibly with an empty list.
 */
#include "Drawer/core/recent_items.h"

#include <objbase.h>

#include "Drawer/core/app_main.h"
#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/history.h"
#include "Drawer/core/locations.h"
#include "Drawer/window/posted_records.h"

namespace {

const size_t kRecentShortcutsRead = 8;

std::vector<std::wstring> folders;  // the window's thread only
bool started = false;
HANDLE reader = nullptr;

void ReleaseFolders(void* record) { delete static_cast<std::vector<std::wstring>*>(record); }

DWORD WINAPI ReadRecentItems(LPVOID window) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  auto* read = new std::vector<std::wstring>(RecentShortcutFolders(kRecentShortcutsRead));
  // Each successful initialization, S_FALSE included, needs its own uninitialize; a failed one
  // must have none.
  if (SUCCEEDED(com)) CoUninitialize();
  IssuePostedRecord(kRecordRecentFolders, read, ReleaseFolders);
  // If posting fails no handler will take the record, so the worker frees it.
  if (!PostMessageW(static_cast<HWND>(window), WM_APP_RECENT_READY, 0, reinterpret_cast<LPARAM>(read))) {
    FreePostedRecord(kRecordRecentFolders, reinterpret_cast<intptr_t>(read));
  }
  return 0;
}

}  // namespace

void StartRecentItemsRead() {
  if (started || !MainWindow) return;
  // Without a window this stays false and a later call may try again; once set, no second read
  // starts.
  started = true;
  reader = CreateThread(nullptr, 0, ReadRecentItems, MainWindow, 0, nullptr);
}

const std::vector<std::wstring>& RecentItemFolders() {
  StartRecentItemsRead();
  return folders;
}

void OnRecentItemsRead(LPARAM record) {
  AdoptedRecord read = AdoptPostedRecord(kRecordRecentFolders, record);
  if (!read.record) return;
  folders = *static_cast<std::vector<std::wstring>*>(read.record);
  read.Free();
  // An empty answer changes no choice, so both refreshes are skipped.
  if (folders.empty()) return;
  RefreshQuickViewFolder();  // as it would have chosen with the folders at hand
  if (IsThisPc(BrowsePath)) RefreshBrowse();
}

void WaitRecentItemsRead(DWORD ms) {
  if (!reader) return;
  WaitForSingleObject(reader, ms);
  // Closing the handle does not stop the thread, even when the wait timed out.
  CloseHandle(reader);
  reader = nullptr;
}
