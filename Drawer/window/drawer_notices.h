// What the drawer window does when a thread's notice arrives.
#pragma once
#include <windows.h>

#include <cstdint>

#include "Drawer/window/panel_body_inputs.h"

// Tick count of the last folder-change notice that was acted on (0 at start).
extern uint32_t DirChangeTick;

extern uint32_t BatchRepaintTick;

const unsigned TIMER_DIR_RESCAN = 6;  // the end of the quiet window after a dropped folder notice

// WM_APP_DIR_CHANGED: a notice within 300 ms of the last handled one arms one rescan at the end of
// those 300 ms; otherwise empties the last-write cache, rescans and repaints.
void OnDirChanged();
void OnDirRescanTimer(HWND window);
void OnForegroundChanged();
// The heap records in lParam are adopted only when this window issued them; other values are ignored.
void OnPreviewReady(WPARAM requestId, LPARAM record);
void OnIndexDone();
void OnExtractBatch(HWND window, LPARAM record);
void OnExtractDone(WPARAM failures, LPARAM record);
void OnIndexProgress(WPARAM done, LPARAM total);
void OnDropProgress();
// A finished drop: rescans when it copied anything.
void OnDropDone(LPARAM record);
