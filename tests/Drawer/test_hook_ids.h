// Messages the tests post to the test build of the drawer.
#pragma once
#include <windows.h>

const UINT kTestHookCrash = WM_APP + 90;  // fault on the window's thread
