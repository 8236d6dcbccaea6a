// The pure rules of the folder and query histories and of the foreground-title guess.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Puts value at the front, drops entries equal to it ignoring case and those beyond `limit`.
void PushUniqueFront(std::vector<std::wstring>& list, const std::wstring& value, size_t limit);

// The first drive path in a window title ("D:\Projects\App - Editor" gives D:\Projects\App) that
// isDirectory accepts; trailing blanks and back-slashes go, but a drive root keeps its back-slash.
std::wstring DrivePathInTitle(const std::wstring& title, bool (*isDirectory)(const std::wstring&));
// The title without its last " - " suffix.
std::wstring TitleStem(const std::wstring& title);
// The first history entry whose last component is `name`, ignoring case.
std::wstring HistoryEntryNamed(const std::vector<std::wstring>& history, const std::wstring& name);

// The open/save dialog history value: a NUL-terminated UTF-16 program name, then an item ID list.
// Gives the offset of the list when the name's terminator and every item fit in the value and each
// item is a root, known-folder, drive, file-system or delegate item whose sizes and texts lie inside it.
bool DialogMruIdListOffset(const uint8_t* data, size_t size, size_t* offset);
// The indices of "MRUListEx" up to its -1 terminator (or the end), at most `limit`.
std::vector<uint32_t> DialogMruOrder(const uint8_t* data, size_t size, size_t limit);
