// Right-click routing, the main and history menus and the owner-drawn menu header.
#pragma once
#include <windows.h>

void OnRButtonUp(HWND window, int x, int y);
// The main menu; `clickedTab` is the tab under the right click (-1 none).
void ShowMainMenu(HWND window, int clickedTab);
void ShowHistoryMenu(HWND window);
// Removes drawer t, saved; deleting the open one leaves its views and closes it.
void DeleteTab(int t);
// True when the item was the menu header.
bool OnMeasureItem(HWND window, MEASUREITEMSTRUCT* item);
bool OnDrawItem(HWND window, const DRAWITEMSTRUCT* item);
