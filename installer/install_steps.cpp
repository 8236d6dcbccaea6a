/*
 * Runs the install, uninstall and launch sequences. Installing and uninstalling both stop without
 * an install folder and then close the tools, because Windows does not let a running program's
 * file be overwritten or deleted. Installing writes both programs before the shortcuts, start-up
 * entries and settings, so a failed extraction leaves those untouched. The installer paths must be
 * filled in first, and COM must be initialised for the shortcuts.
 */
#include "installer/install_steps.h"

#include <shellapi.h>
#include <shlobj.h>

#include "common/hub.h"
#include "common/log_names.h"
#include "common/ui_strings.h"
#include "installer/command_line.h"
#include "installer/installer_files.h"
#include "installer/installer_paths.h"
#include "installer/installer_registry.h"
#include "installer/stop_tools.h"

namespace {

// Resource ids of the two embedded programs; they must match the ids the installer is built with,
// or extraction fails.
const int kLumvexResource = 104;
const int kCaskelResource = 105;

// Caskel's exit waits up to 5 s for the copies it runs: a little longer than that.
const unsigned kCloseWaitMs = 8000;

// The installer's lines go to its own log in the install folder: a few per install, so always.
void OpenSetupLog() {
  Hub.exeFolder = InstallerPaths.installFolder;
  Hub.logName = kSetupLogName;
  Hub.logEnabled = true;
  // Rotation needs the folder and log name set just above, and comes before StopRunningTools.
  RotateLogFile(Hub.exeFolder + L"\\" + Hub.logName);
}

void StopTools() {
  OpenSetupLog();
  const ToolToStop tools[] = {{L"Lumvex.exe", InstalledPath(L"Lumvex.exe"), L"LumvexWindow"},
                              {L"Caskel.exe", InstalledPath(L"Caskel.exe"), L"CASKEL"}};
  StopRunningTools(tools, 2, kCloseWaitMs);
}

void DeleteInFolder(const wchar_t* folder, const wchar_t* name) {
  std::wstring path = std::wstring(folder) + L"\\" + name;
  DeleteFileW(path.c_str());
}

// A shortcut is ours only when it starts our installed program; the user's own of the same name stays.
void DeleteOwnShortcut(const wchar_t* folder, const std::wstring& name, const std::wstring& program) {
  std::wstring path = std::wstring(folder) + L"\\" + name;
  // An unreadable shortcut gives an empty target, which matches nothing, so it is kept.
  if (SameProgramPath(ShortcutTarget(path), program)) DeleteFileW(path.c_str());
}

}  // namespace

std::wstring InstalledPath(const wchar_t* fileName) {
  return std::wstring(InstallerPaths.installFolder) + L"\\" + fileName;
}

bool InstallAll(bool startWithWindows) {
  if (!InstallerPaths.installFolder[0]) return false;
  StopTools();
  // The result is not checked because an existing folder also returns an error code. If the folder
  // is really missing, the extraction below fails.
  SHCreateDirectoryExW(nullptr, InstallerPaths.installFolder, nullptr);

  std::wstring lumvex = InstalledPath(L"Lumvex.exe");
  std::wstring caskel = InstalledPath(L"Caskel.exe");
  if (!ExtractResourceToFile(kLumvexResource, lumvex)) return false;
  if (!ExtractResourceToFile(kCaskelResource, caskel)) return false;

  std::wstring programs = InstallerPaths.programsFolder;
  // The shortcut results are ignored: an install without its shortcuts still counts as done once
  // both programs are written.
  CreateShortcut(programs + L"\\Lumvex.lnk", lumvex, lumvex, Localize(L"Lumvex 窗口标签化"));
  CreateShortcut(programs + L"\\Caskel.lnk", caskel, caskel, Localize(L"Caskel 桌面抽屉"));
  if (startWithWindows) SetAutoStartEntries(true);
  WriteDefaultSettings(startWithWindows);
  RecordInstalledSha();
  return true;
}

void UninstallAll() {
  if (!InstallerPaths.installFolder[0]) return;
  StopTools();
  const wchar_t* tools[] = {L"Lumvex", L"Caskel"};
  for (const wchar_t* tool : tools) {
    std::wstring link = std::wstring(tool) + L".lnk";
    std::wstring program = InstalledPath((std::wstring(tool) + L".exe").c_str());
    DeleteOwnShortcut(InstallerPaths.programsFolder, link, program);
    DeleteOwnShortcut(InstallerPaths.desktopFolder, link, program);
  }
  SetAutoStartEntries(false);
  // The .new files are what an interrupted install leaves.
  const wchar_t* files[] = {L"Lumvex.exe", L"Caskel.exe", L"Lumvex.exe.new", L"Caskel.exe.new"};
  for (const wchar_t* file : files) DeleteInFolder(InstallerPaths.installFolder, file);
  for (const wchar_t* log : kInstallFolderLogs) {
    DeleteInFolder(InstallerPaths.installFolder, log);
    // Each log may have a rotated copy beside it, named with the suffix added.
    DeleteInFolder(InstallerPaths.installFolder, (std::wstring(log) + kRotatedLogSuffix).c_str());
  }
  DeleteInstallerSettings();
  // This removes only an empty folder, so it must follow the deletions, and a folder that still
  // holds other files stays.
  RemoveDirectoryW(InstallerPaths.installFolder);
}

void LaunchTools() {
  std::wstring lumvex = InstalledPath(L"Lumvex.exe");
  std::wstring caskel = InstalledPath(L"Caskel.exe");
  ShellExecuteW(nullptr, L"open", lumvex.c_str(), nullptr, InstallerPaths.installFolder, SW_SHOWNORMAL);
  ShellExecuteW(nullptr, L"open", caskel.c_str(), nullptr, InstallerPaths.installFolder, SW_SHOWNORMAL);
}
