// Which preview a file gets.
#pragma once
#include <string>

// A drawing file that is a ZIP container with preview pictures inside.
bool IsZipBasedCdr(const std::wstring& path);
