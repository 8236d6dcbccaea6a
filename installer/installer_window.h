// The installer window and the uninstall confirmation.
#pragma once
#include <windows.h>

LRESULT CALLBACK InstallerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class, creates the centred 520 x 400 window and shows it; false when it cannot be created.
bool CreateInstallerWindow(HINSTANCE instance);

// With `confirm`, asks first and reports afterwards; without it, only uninstalls.
void ConfirmAndUninstall(HWND owner, bool confirm);

// Control ids of the window.
enum InstallerControlId {
  IdInstallFolder = 201,
  IdStartWithWindows = 202,
  IdInstall = 204,
  IdCancel = 205,
  IdUninstall = 206,
};
