// A file named as an icon location (by an internet shortcut or a shell link), read and checked
// before the platform's icon extractor is handed it.
#pragma once
#include <string>

// True when the file opens and IconFileIsSound holds for it; a refusal is logged
// ("icon file refused PATH").
bool IconFileLoadable(const std::wstring& file);

// Whether the shell takes the file's icon from the file itself (programs, libraries, icon and cursor
// files, screen savers, control panel items) by its extension, rather than from its type.
bool CarriesOwnIcon(const std::wstring& path);
