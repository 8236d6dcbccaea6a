#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_folders.h"
#include "Drawer/core/drawer_messages.h"
#include "Drawer/core/file_system.h"

namespace {

const DWORD kWatchBufferBytes = 65536;
const int kMaxWatched = 2;
// Folder creation, renaming and removal are reported only with the directory-name flag.
const DWORD kWatchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_ATTRIBUTES | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

HANDLE WatchStopEvent = nullptr;
HANDLE WatchThread = nullptr;

struct WatchSlot {
  HANDLE directory = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
  OVERLAPPED overlapped = {};
  bool pending = false;
};

// What the thread is given at its start; it reads no drawer state of its own.
struct WatchStart {
  HANDLE stop;
  HANDLE armed;  // set once the first reads are issued
  HWND window;
  std::vector<std::wstring> folders;
};

bool StartRead(WatchSlot& slot, void* buffer) {
  slot.overlapped = OVERLAPPED{};
  slot.overlapped.hEvent = slot.event;
  slot.pending = ReadDirectoryChangesW(slot.directory, buffer, kWatchBufferBytes, FALSE, kWatchFilter, nullptr,
                                       &slot.overlapped, nullptr) != 0;
  return slot.pending;
}

DWORD WINAPI FolderWatchThread(void* param) {
  WatchStart* start = static_cast<WatchStart*>(param);
  HANDLE stop = start->stop;
  HANDLE armed = start->armed;
  HWND window = start->window;
  std::vector<std::wstring> folders = std::move(start->folders);
  delete start;
  void* buffer = std::malloc(kWatchBufferBytes);
  WatchSlot slots[kMaxWatched];
  int open = 0;
  for (size_t i = 0; buffer && i < folders.size() && open < kMaxWatched; ++i) {
    WatchSlot& slot = slots[open];
    slot.directory = OpenPath(folders[i], FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED | FILE_FLAG_BACKUP_SEMANTICS);
    if (slot.directory == INVALID_HANDLE_VALUE) continue;
    slot.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ++open;
    if (slot.event) StartRead(slot, buffer);
  }
  SetEvent(armed);
  CloseHandle(armed);

  while (open > 0) {
    HANDLE waits[1 + kMaxWatched] = {stop};
    for (int i = 0; i < open; ++i) waits[1 + i] = slots[i].event;
    DWORD result = WaitForMultipleObjects(1 + open, waits, FALSE, INFINITE);
    if (result < WAIT_OBJECT_0 + 1 || result >= WAIT_OBJECT_0 + 1 + open) break;
    WatchSlot& slot = slots[result - WAIT_OBJECT_0 - 1];
    PostMessageW(window, WM_APP_DIR_CHANGED, 0, 0);
    DWORD bytes = 0;
    GetOverlappedResult(slot.directory, &slot.overlapped, &bytes, FALSE);
    slot.pending = false;
    if (!StartRead(slot, buffer)) break;
  }

  for (int i = 0; i < open; ++i) {
    WatchSlot& slot = slots[i];
    CancelIo(slot.directory);
    // The cancelled read may still write into the buffer until it has completed.
    DWORD bytes = 0;
    if (slot.pending) GetOverlappedResult(slot.directory, &slot.overlapped, &bytes, TRUE);
    CloseHandle(slot.directory);
    if (slot.event) CloseHandle(slot.event);
  }
  std::free(buffer);
  return 0;
}

}  // namespace

void StartFolderWatch() {
  StopFolderWatch();
  WatchStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The thread sets and closes its own handle of the event, so a wait that gives up leaves it valid.
  HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, nullptr), threadArmed = nullptr;
  if (!armed || !DuplicateHandle(GetCurrentProcess(), armed, GetCurrentProcess(), &threadArmed, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS)) {
    threadArmed = nullptr;
  }
  WatchStart* start =
      threadArmed ? new (std::nothrow) WatchStart{WatchStopEvent, threadArmed, MainWindow, GetDrawerFolders()} : nullptr;
  if (start) WatchThread = CreateThread(nullptr, 0, FolderWatchThread, start, 0, nullptr);
  if (start && !WatchThread) {
    delete start;
    CloseHandle(threadArmed);
  }
  if (!start && threadArmed) CloseHandle(threadArmed);
  // A change made once this returns is reported: callers scan after it and miss nothing in between.
  if (WatchThread) WaitForSingleObject(armed, 5000);
  if (armed) CloseHandle(armed);
}

void StopFolderWatch() {
  if (WatchStopEvent) SetEvent(WatchStopEvent);
  if (WatchThread) {
    WaitForSingleObject(WatchThread, INFINITE);
    CloseHandle(WatchThread);
    WatchThread = nullptr;
  }
  if (WatchStopEvent) {
    CloseHandle(WatchStopEvent);
    WatchStopEvent = nullptr;
  }
}
