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
const UINT kTestHookOpenTab = WM_APP + 130;    // wParam tab: opens it at rest and repaints; returns its shown rows
const UINT kTestHookSaveFrame = WM_APP + 131;  // paints a frame and writes it over grey to "frame.bmp" in the data folder
