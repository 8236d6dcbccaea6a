// Ending running copies of an installed tool.
#pragma once
#include <string>

// Terminates the processes of that executable name whose image is the installed file, without asking
// and without waiting for them to end. Copies running from any other folder are left alone.
void TerminateProcessesByName(const wchar_t* exeName, const std::wstring& installedPath);
