// The bar's hand-offs of a program's file to the shell: its icon, taken only once the icon check
// holds for the file, and a new start of it.
#pragma once
#include <windows.h>

#include <string>

// The small icon (else the large one) of the program image, or null when the file cannot be read or
// its icons fail the icon check (the window's class icon or the generic one shows then).
HICON ExtractProgramIcon(const std::wstring& imagePath);
// Starts the program file in `folder` (empty: none) through the shell.
void StartProgramFile(const std::wstring& path, const std::wstring& folder);
