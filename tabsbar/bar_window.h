// The bar window: placement, reveal, auto-hide and the window procedure.
#pragma once
#include <windows.h>

RECT GetBarRect(HMONITOR monitor);
void PositionBar();
void ShowBar(bool on);
void AutoHideTick();
// One refresh 120 ms from now (timer 1) unless one is pending already.
void ArmRefreshTimer();
LRESULT CALLBACK BarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
