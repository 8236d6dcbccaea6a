// Pointer input, the context menu and window actions of the bar.
#pragma once
#include <windows.h>

#include <vector>

// Scrolls the strip so that a row is fully visible.
void EnsureRowVisible(int row);
// The row under a client x, or -1; outClose is set in the tab's close zone.
int HitTestTab(int x, bool* outClose);
bool HitTestNewButton(int x);

// Brings a window to the front; StatSwitch counts it once the foreground has become that window, at once or
// within a second (timer 12): the change to another process's window may land after SetForegroundWindow.
void ActivateWindow(HWND window);
void OnSwitchCheckTimer();
void CloseWindowGently(HWND window);
void CloseRow(int row);
void MinimizeOrMaximizeAll(bool minimize);
// Closes every candidate window, bottom of the z-order first.
void CloseAllWindows();
// Double click on the empty bar: minimise all or maximise all, as the foreground window suggests.
void ToggleAllWindows();
// The windows of a row in list order; empty for an invalid row.
std::vector<HWND> RowWindows(int row);
// The row that holds a listed window, or -1.
int RowOfWindow(HWND window);

// The pointer messages of the bar window; returns the window procedure's result.
LRESULT OnBarPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnBarMenuItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Timers 2 (hover delay) and 3 (wheel commit).
void OnHoverTimer();
void OnWheelCommit();

// The context menu at a screen point, and the handling of its chosen command.
void ShowBarMenu(POINT screen);
void RunBarCommand(UINT id);
void ChooseBarColor();
void StartNewWindowOfActive();
