// The bar window: placement, reveal, auto-hide and the window procedure.
#pragma once
#include <windows.h>

#include <shellapi.h>

// The bar's place on a monitor. The monitor's area and the taskbar's state are read once and kept until
// a settings, display, DPI or taskbar change (or a placement) forgets them: the auto-hide tick then
// compares only the cursor.
RECT GetBarRect(HMONITOR monitor);
void ForgetTaskbarState();
// The taskbar requests; tests count them.
extern UINT_PTR (*AskTaskbar)(DWORD message, PAPPBARDATA data);
void PositionBar();
void ShowBar(bool on);
void AutoHideTick();
// One refresh 120 ms from now (timer 1) unless one is pending already.
void ArmRefreshTimer();
// Checks the listed windows again 300 ms from now, and every 300 ms while a card is shown: where no
// destroy or hide events arrive, windows the bar closed or that closed under a card leave the list.
void ScheduleWindowRecheck();
LRESULT CALLBACK BarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
