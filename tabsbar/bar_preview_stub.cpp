#include "tabsbar/bar_preview.h"

// Stand-in until the hover preview lands: nothing is captured, so nothing is adopted or freed.
void StartSnapshot(HWND) {}
void DropSnapshot(HWND) {}
void OnSnapshotReady(WPARAM, LPARAM) {}
void RefreshPreviewTarget() {}
