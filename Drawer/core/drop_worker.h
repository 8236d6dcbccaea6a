// Drops are copied on a worker thread of their own, one drop after another, so the panel keeps
// answering; the window hears of progress and of each finished drop through posted notices.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "Drawer/core/drop_copy.h"

// The record that WM_APP_DROP_DONE carries (issued as kRecordDropDone).
struct DropDoneRecord {
  DropCopyCounts counts;
  std::wstring target;
};

// Queues a drop; `notify` gets WM_APP_DROP_PROGRESS (no payload, one at a time: the next is posted
// once the window has taken the last, see TakeDropProgressNotice) and WM_APP_DROP_DONE per drop.
void QueueDropCopy(HWND notify, const std::vector<std::wstring>& sources, const std::wstring& target);

struct DropCopyStatus {
  bool running = false;     // a drop is queued or being copied
  int64_t done = 0, total = 0;  // dropped sources handled, of all queued drops
};
DropCopyStatus CurrentDropCopy();

// The window took the progress notice: the worker may post the next one.
void TakeDropProgressNotice();

// At exit: a drop being copied stops, the file in hand cancelled and what it wrote removed (what was
// copied whole stays); queued drops are not started. Waits up to `ms` for the worker. False when it was
// still busy then.
bool StopDropCopies(DWORD ms);
// True when the stop has been asked for.
bool DropCopiesStopping();
// Waits up to `ms` until no drop is queued or being copied.
bool WaitForDropCopies(DWORD ms);

// Called on the worker after each file copied, with the files the drop has copied so far; null in
// the shipped program.
extern void (*DropFileCopiedHook)(int filesCopied);
