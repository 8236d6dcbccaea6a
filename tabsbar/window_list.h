// Window tracking: which windows get tabs, the window list, and its refresh.
#pragma once
#include <windows.h>

#include <string>

bool IsTabbableWindow(HWND window);
bool IsCandidateWindow(HWND window);
BOOL CALLBACK CollectCandidatesProc(HWND window, LPARAM param);  // param: std::vector<HWND>*
BOOL CALLBACK AddNewWindowsProc(HWND window, LPARAM param);
void AddWindowEntry(HWND window);
HICON GetWindowIcon(HWND window);
// Icon 0 of the window's process image, cached for the process (id and image path) while one of its windows
// is listed; each refresh destroys the icons of processes without listed windows.
HICON GetProcessIcon(HWND window);
size_t ProcessIconCount();
// File name of the process image without folder and without a final ".exe"; empty when unreadable.
std::wstring GetProcessExeName(DWORD processId, size_t capacity);
void RefreshWindowList(bool locate);
// A listed window that no longer exists or is no longer visible: where a window of another process closes
// without any event, timer 13 looks for one every 500 ms while windows are listed.
bool ListedWindowVanished();
// The list index of a window, or -1.
int FindListedWindow(HWND window);
// The foreground group of BuildRows: the foreground window's index, else its listed root owner's, else -1.
int ForegroundListIndex();
