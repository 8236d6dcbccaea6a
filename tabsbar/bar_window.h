// The bar window: placement, reveal, auto-hide and the window procedure.
#pragma once
#include <windows.h>

RECT GetBarRect(HMONITOR monitor);
void PositionBar();
void ShowBar(bool on);
void AutoHideTick();
LRESULT CALLBACK BarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
