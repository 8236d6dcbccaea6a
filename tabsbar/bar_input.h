// Pointer input, the context menu and window actions of the bar.
#pragma once
#include <windows.h>

// Scrolls the strip so that a row is fully visible.
void EnsureRowVisible(int row);
// The pointer messages of the bar window; returns the window procedure's result.
LRESULT OnBarPointer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnBarMenuItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
