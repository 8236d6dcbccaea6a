// Messages the tests post to the test build of the drawer.
#pragma once
#include <windows.h>

const UINT kTestHookCrash = WM_APP + 90;  // fault on the window's thread

// Panel painter hooks.
const UINT kTestHookAddTab = WM_APP + 120;     // wParam category (-1..7), lParam item count; adds a tab and repaints
const UINT kTestHookSetReveal = WM_APP + 121;  // wParam strip %, lParam drawer %; sets reveals and targets, repaints
