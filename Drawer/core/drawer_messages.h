// Notices posted to the drawer window.
#pragma once
#include <windows.h>

const UINT WM_APP_DIR_CHANGED = WM_APP + 1;         // a drawer folder changed; no payload
const UINT WM_APP_FOREGROUND_CHANGED = WM_APP + 2;  // another window came to the front
const UINT WM_APP_PREVIEW_READY = WM_APP + 3;       // request number, PreviewResult
const UINT WM_APP_INDEX_DONE = WM_APP + 11;
const UINT WM_APP_EXTRACT_BATCH = WM_APP + 13;
const UINT WM_APP_EXTRACT_DONE = WM_APP + 14;
const UINT WM_APP_INDEX_PROGRESS = WM_APP + 15;
const UINT WM_APP_DROP_PROGRESS = WM_APP + 20;  // a drop copy moved on; no payload
const UINT WM_APP_DROP_DONE = WM_APP + 21;      // 0, DropDoneRecord
const UINT WM_APP_OPEN_RESCAN = WM_APP + 22;    // an opening drawer's rescan, after its first frame
const UINT WM_APP_RECENT_READY = WM_APP + 23;   // 0, the Recent items' folders (kRecordRecentFolders)
const UINT WM_APP_ACCENT_READY = WM_APP + 24;   // the wallpaper's average colour (0x00BBGGRR), 0
