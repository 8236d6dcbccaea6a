// Showing items in the file manager.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

void OpenOrRevealSelection(HWND owner, const std::vector<std::wstring>& paths);
