/*
 * Defines the shared window and instance handles, both null at start.
 */
#include "Drawer/core/app_main.h"

HWND MainWindow = nullptr;
HINSTANCE AppInstance = nullptr;
