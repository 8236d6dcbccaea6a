// Locations the panel moves between: folders, drive roots and the drawer's own virtual names.
#pragma once
#include <cstdint>
#include <string>

extern const wchar_t kThisPc[];        // "::ThisPC", the browser's home
extern const wchar_t kQuickAccess[];   // "::QuickAccess", a header row of This PC
extern const wchar_t kSectionRule[];   // "::SectionRule", a separator row of This PC

// Pure helpers (both builds).
bool IsThisPc(const std::wstring& location);
bool IsVirtualLocation(const std::wstring& location);
std::wstring ParentLocation(const std::wstring& location);
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);

// The name shown for a known folder (Desktop, Downloads...): the shell's, unless the interface is
// Chinese and the shell only repeats the folder's own English name (Wine names some known folders in
// the system's language, others not), then the Chinese name Windows gives it.
std::wstring KnownFolderShownName(const std::wstring& shellName, const std::wstring& folderName,
                                  const wchar_t* chineseName, bool chineseUi);
// The last component, after trailing slashes are removed, is not empty, "." or "..".
bool HasProperLastComponent(const std::wstring& path);
// The path is the folder or lies under it (case-insensitive prefix followed by a back-slash or the end).
bool IsSameOrUnderFolder(const std::wstring& path, const std::wstring& folder);
// The folder to browse to show `path` in its parent, given the search mode and the browsed location.
std::wstring ContainingFolderFor(const std::wstring& path, int32_t searchMode, const std::wstring& browsePath);

// Helpers that ask the system (Windows build).
bool IsRealDirectory(const std::wstring& location);
bool IsUsablePath(const std::wstring& path);
bool IsOutsideSystemFolders(const std::wstring& path);
// UNC paths and mapped network drives: a query there may wait for an unreachable server.
bool IsNetworkPath(const std::wstring& path);
std::wstring ContainingFolderTarget(const std::wstring& path);
std::wstring LocationDisplayName(const std::wstring& location);
std::wstring DriveDisplayName(const std::wstring& root);
