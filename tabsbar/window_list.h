// Window tracking: which windows get tabs, the window list, and its refresh.
#pragma once
#include <windows.h>

bool IsTabbableWindow(HWND window);
bool IsCandidateWindow(HWND window);
BOOL CALLBACK CollectCandidatesProc(HWND window, LPARAM param);  // param: std::vector<HWND>*
BOOL CALLBACK AddNewWindowsProc(HWND window, LPARAM param);
void AddWindowEntry(HWND window);
// The window's own icon, else its class icon, else icon 0 of its process image, cached for the process (id
// and image path as the window's entry read them) while one of its windows is listed; each refresh destroys
// the icons of processes without listed windows.
HICON GetWindowIcon(HWND window);
size_t ProcessIconCount();
void RefreshWindowList(bool locate);
// A listed window that no longer exists, is hidden or cloaked or whose text changed, or a candidate window
// that is not listed:
// where windows of other processes close, hide, show or move between desktops without any event, timer 13
// looks for one every 500 ms.
bool WindowListStale();
// The foreground's listed window (or its listed root owner) is not the one whose tab the last locating
// refresh marked active: no event says so when the foreground returns after none was.
bool ForegroundUnmarked();
// The list index of a window, or -1.
int FindListedWindow(HWND window);
// The foreground group of BuildRows: the foreground window's index, else its listed root owner's, else -1.
int ForegroundListIndex();
