// The drawer program's entry and its main window.
#pragma once
#include <windows.h>

extern HWND MainWindow;  // class "CASKEL"
extern HINSTANCE AppInstance;
