// The logs written beside the installed programs: each tool's hub log, the bar log and the installer's.
#pragma once

inline constexpr wchar_t kLumvexHubLogName[] = L"Lumvex-Hub.log";
inline constexpr wchar_t kCaskelHubLogName[] = L"Caskel-Hub.log";
inline constexpr wchar_t kBarLogName[] = L"Lumvex-Bar.log";
inline constexpr wchar_t kSetupLogName[] = L"Orvella-Setup.log";
// What a log is moved aside to when it has grown too large: its name with this added.
inline constexpr wchar_t kRotatedLogSuffix[] = L".old";

// Every log of the install folder; the uninstaller removes each with its rotated copy.
inline constexpr const wchar_t* kInstallFolderLogs[] = {kLumvexHubLogName, kCaskelHubLogName, kBarLogName,
                                                       kSetupLogName};
