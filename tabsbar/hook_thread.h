// The hook thread: a low-level mouse hook and six window-event hooks that post notices to the bar.
#pragma once
#include <windows.h>

DWORD WINAPI HookThreadProc(LPVOID);
LRESULT CALLBACK LowLevelMouseProc(int code, WPARAM message, LPARAM data);
void CALLBACK WinEventProc(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                           DWORD time);
