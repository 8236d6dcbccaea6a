// The drawer window's procedure and the foreground hook.
#pragma once
#include <windows.h>

LRESULT CALLBACK DrawerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void CALLBACK OnForegroundEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                                DWORD time);
