// Ending running copies of an installed tool.
#pragma once
#include <string>

// Ends the processes of that executable name whose image is the installed file: their windows are
// asked to close first; one still running after a short wait is terminated. Copies running from
// any other folder are left alone.
void TerminateProcessesByName(const wchar_t* exeName, const std::wstring& installedPath);
