// Pointer input of the drawer window: moves, presses, releases, double clicks and the wheel.
#pragma once
#include <windows.h>

void OnMouseMove(HWND window, int x, int y);
void OnLButtonDown(HWND window, int x, int y);
void OnLButtonUp(HWND window, int x, int y);
void OnLButtonDblClk(HWND window, int x, int y);
void OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam);

// Hovered tab, row and hover flags for a client point; true when any changed.
bool UpdateHoverState(int x, int y);

// The drag threshold, 7 px at the panel's DPI.
int DragThreshold();
