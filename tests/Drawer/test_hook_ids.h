// Messages the tests post to the test build of the drawer.
#pragma once
#include <windows.h>

const UINT kTestHookCrash = WM_APP + 90;        // fault on the window's thread
const UINT kTestHookDumpDrawers = WM_APP + 91;  // log every drawer and its items; returns ItemsGeneration
const UINT kTestHookFailSaves = WM_APP + 92;    // wParam 1: the writes of later saves fail; 0: they work again
const UINT kTestHookSaveDrawers = WM_APP + 93;  // SaveDrawersIni; returns 1 when it wrote the file

// Panel painter hooks.
const UINT kTestHookAddTab = WM_APP + 120;     // wParam category (-1..7), lParam item count; adds a tab and repaints
const UINT kTestHookSetReveal = WM_APP + 121;  // wParam strip %, lParam drawer %; sets reveals and targets, repaints

// Input hooks: what the pointer and keyboard changed.
// Packed panel state: bits 0-7 CurrentTab + 1, 8 animation timer on, 9 strip at 1, 10 drawer at 1,
// 11 a menu is open, 12 renaming, 13 strip at 0, 14 drawer at 0, 16-23 tab count.
const UINT kTestHookPanelState = WM_APP + 130;
const UINT kTestHookTabTop = WM_APP + 131;      // wParam tab index; client y of its top
const UINT kTestHookTitlePoint = WM_APP + 132;  // MAKELPARAM of the title's centre (client), 0 when none

// Body hooks.
const UINT kTestHookOpenTab = WM_APP + 140;    // wParam tab: opens it at rest and repaints; returns its shown rows
const UINT kTestHookSaveFrame = WM_APP + 141;  // paints a frame and writes it over grey to "frame.bmp" in the data folder

// Search hooks.
const UINT kTestHookSearchMode = WM_APP + 150;  // wParam mode: SetSearchMode; returns the index state below
const UINT kTestHookIndexState = WM_APP + 151;  // bit 0 the index is ready, bit 1 a build runs
// lParam a global atom holding the query: SetQuery and ApplyPendingFilter, then logs
// "search total=T" and one "  row PATH" per display row, and "search end"; returns RowsTotal.
const UINT kTestHookSearchQuery = WM_APP + 152;
