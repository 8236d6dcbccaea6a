// The hover preview card, its caption tip and the window snapshots.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

// The last good capture of each listed window; owns the bitmaps.
using SnapshotMap = std::map<HWND, HBITMAP>;
extern SnapshotMap Snapshots;

void StartSnapshot(HWND window);
// Frees the captured bitmap of a window that left the list.
void DropSnapshot(HWND window);
void OnSnapshotReady(WPARAM wParam, LPARAM lParam);
// Captures several windows in parallel and stores the results; waits with a bound.
void SnapshotWindows(const std::vector<HWND>& windows);
HBITMAP CaptureWindowBitmap(HWND window);
// Snapshot threads that still run (detached ones and those left behind by SnapshotWindows).
int RunningSnapshotThreads();

// After a refresh: hides a preview whose target is gone; a live card of a minimised or hidden target falls
// back to the capture or the icon.
void RefreshPreviewTarget();
void ShowPreview(int row);
void HidePreview(const char* reason);
bool PreviewShown();
// Fits the registered thumbnail into the card's content area.
void UpdatePreviewThumbnail();
// Timers 6, 7, 9 and 10 of the bar window.
void OnPreviewTimer(UINT_PTR id);
// A stored capture changed: the card switches to it when it shows that window.
void OnSnapshotStored(HWND window);

// The caption of a window for the card: the title without a trailing application name.
std::wstring GetWindowCaption(HWND window);
