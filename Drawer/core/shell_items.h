// The drawer's hand-offs of the user's items to the shell. Every item is built from its exact name and
// read back before use, and a shortcut passes the shortcut gate first; where the shell cannot hold the
// exact name (it would act on a look-alike without the final dot or blank) the hand-off is refused with
// kErrorNameNotExact, and nothing is acted on.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

// The item ID list of exactly `path` (a virtual location by its parsing name); 0, or the error with
// *list null.
DWORD ExactItemIdList(const std::wstring& path, PIDLIST_ABSOLUTE* list);
// The lists of every path, all or none: on a refusal *refused names the path and its error is returned.
DWORD ShellItemsOf(const std::vector<std::wstring>& paths, std::vector<PIDLIST_ABSOLUTE>* lists,
                   std::wstring* refused);
void FreeShellItems(std::vector<PIDLIST_ABSOLUTE>* lists);
// The shell item of exactly `path`, or null.
IShellItem* ExactShellItem(const std::wstring& path);
// The shell's data object of the items (CF_HDROP and the shell's own formats), or null.
IDataObject* ShellDataObject(const std::vector<PIDLIST_ABSOLUTE>& lists);

// Opens an item as the shell would; 0 or the error: the shell's code (at most 32), a refused shortcut's
// (ShellLinkRefusal), or kErrorNameNotExact for a name the shell would open as another file and whose
// type has no command line to be given the exact name.
DWORD ShellOpen(HWND owner, const std::wstring& path);
// Opens a folder window of the shell; 0 or the shell's code.
DWORD ShellOpenFolder(HWND owner, const std::wstring& folder);
// Shows the items selected in their folder's shell window; 0 or the error, logged as
// "reveal failed err=N path=P".
DWORD ShellSelectItems(const std::vector<std::wstring>& paths);
// Moves the items to the recycle bin by their exact names (the shell's operation engine, else the older
// file operation); 0 or the error, logged.
DWORD DeleteToRecycleBin(HWND window, const std::vector<std::wstring>& targets);
