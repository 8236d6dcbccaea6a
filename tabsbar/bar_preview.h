// The hover preview and window snapshots, as far as the window list and the bar window call them.
#pragma once
#include <windows.h>

void StartSnapshot(HWND window);
// Frees the captured bitmap of a window that left the list.
void DropSnapshot(HWND window);
void OnSnapshotReady(WPARAM wParam, LPARAM lParam);
// After a refresh: hides a preview whose target is gone.
void RefreshPreviewTarget();
