// The drawer window's timers: animation, refresh after a shell command, the hover tip.
#pragma once
#include <windows.h>

void OnTimer(HWND window, WPARAM id);

// Warms the strip's first reveal (WarmStripReveal) once the message loop is idle: a one-shot thread
// timer, so input and posted notices waiting then are answered first.
void WarmStripRevealWhenIdle();
