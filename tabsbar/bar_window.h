// The bar window: placement, reveal, auto-hide and the window procedure.
#pragma once
#include <windows.h>

RECT GetBarRect(HMONITOR monitor);
void PositionBar();
void ShowBar(bool on);
void AutoHideTick();
// One refresh 120 ms from now (timer 1) unless one is pending already.
void ArmRefreshTimer();
// Checks the listed windows again 300 ms from now, and every 300 ms while a card is shown: where no
// destroy or hide events arrive, windows the bar closed or that closed under a card leave the list.
void ScheduleWindowRecheck();
LRESULT CALLBACK BarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
