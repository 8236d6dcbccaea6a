// Writing the embedded programs and the Start-menu shortcuts.
#pragma once
#include <string>

// One embedded program (RT_RCDATA) to a file; true only when every byte was written.
bool ExtractResourceToFile(int resourceId, const std::wstring& path);

// One shell link, working folder the install folder; COM is initialised by the entry.
bool CreateShortcut(const std::wstring& linkPath, const std::wstring& target, const std::wstring& iconPath,
                    const std::wstring& description);
