// The drawer window's timers: animation, refresh after a shell command, the hover tip.
#pragma once
#include <windows.h>

void OnTimer(HWND window, WPARAM id);
