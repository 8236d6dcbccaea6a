#include "Drawer/core/test_hooks.h"

bool HandleTestHook(HWND, UINT, WPARAM, LPARAM, LRESULT*) { return false; }
void PauseHelperStart() {}
void PauseHelperDecode() {}
