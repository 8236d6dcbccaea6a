/*
 * Hands rows to a file manager by the first route that applies: the user's command template from
 * the registry, the command registered for folders when that is not Explorer, and last the shell's
 * own windows. A chosen route is final, so a failed launch becomes a notice and does not fall
 * through to the next one. Rows without a real path are dropped before a route is picked.
 * LaunchRevealCommand reports its error through the thread's last error, which callers read
 * straight after it returns false.
 */
#include "Drawer/core/reveal.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "common/command_line_quote.h"
#include "Drawer/core/command_launch.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/reveal_command.h"
#include "Drawer/core/shell_items.h"
#include "Drawer/window/menus.h"
#include "Drawer/window/panel_notice.h"
#include "Drawer/window/tooltip.h"

const RevealSeam kRealRevealSources = {AssociatedFolderHandler};
RevealSeam RevealSources = kRealRevealSources;

namespace {

std::wstring RevealTemplate() {
  wchar_t value[1024] = {};
  // The size is in bytes and one character short of the buffer, 2046 of 2048. A longer value makes
  // the call fail and so counts as no template.
  DWORD bytes = sizeof(value) - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Orvella", L"RevealTemplate", RRF_RT_REG_SZ, nullptr, value, &bytes) !=
      ERROR_SUCCESS) {
    return std::wstring();
  }
  return value;
}

// The folder handler unless it is Explorer.
std::wstring NonExplorerFolderHandler() {
  std::wstring h = RevealSources.folderHandler();
  // The match ignores case and looks anywhere in the command, so a full path, quotes or arguments
  // around the name make no difference.
  if (h.empty() || StrStrIW(h.c_str(), L"explorer.exe")) return std::wstring();
  return h;
}

// Rows of This PC and its virtual names are nothing a program can be given.
std::vector<std::wstring> RealPaths(const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> out;
  for (const std::wstring& p : paths) {
    if (!p.empty() && !IsVirtualLocation(p) && !IsThisPc(p) && p[0] != L'@') out.push_back(p);
  }
  return out;
}

}  // namespace

std::wstring AssociatedFolderHandler() {
  wchar_t command[1024] = {};
  DWORD size = 1024;
  if (FAILED(AssocQueryStringW(0, ASSOCSTR_COMMAND, L"directory", nullptr, command, &size))) return std::wstring();
  command[1023] = 0;
  return command;
}

bool LaunchRevealCommand(const std::wstring& commandLine) {
  if (commandLine.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::wstring program, launchLine;
  bool found = FindLaunchProgram(commandLine, &program, &launchLine);
  // Nothing is started in this case; the two strings are filled only so that the log line shows
  // what was looked for.
  if (!found) {
    program = FirstCommandToken(commandLine);
    launchLine = commandLine;
  }
  AppendLogLine(L"reveal exe=[" + std::wstring(PathFindFileNameW(program.c_str())) + L"] cmd=[" + launchLine + L"]");
  DWORD pid = 0;
  DWORD error = found ? StartProgram(program, launchLine, &pid) : ERROR_FILE_NOT_FOUND;
  if (error) {
    AppendLogLine(L"reveal launch failed err=" + std::to_wstring(error));
    // Set after the log line, so that nothing the logging does to the last error reaches the
    // caller.
    SetLastError(error);
    return false;
  }
  AppendLogLine(L"reveal launch pid=" + std::to_wstring(pid));
  return true;
}

void RevealInFileManager(const std::vector<std::wstring>& selection) {
  std::vector<std::wstring> paths = RealPaths(selection);
  if (paths.empty()) return;
  // A template or handler gets this first path only; the whole list goes to the shell route alone.
  const std::wstring& p = paths[0];
  std::wstring t = RevealTemplate();
  if (!t.empty()) {
    if (!LaunchRevealCommand(ExpandRevealTemplate(t, p, RevealFolderOf(p)))) ShowFailureNotice(FailedAction::kReveal, GetLastError(), p);
    return;
  }
  std::wstring h = NonExplorerFolderHandler();
  if (!h.empty()) {
    if (!LaunchRevealCommand(ExpandFolderHandler(h, p))) ShowFailureNotice(FailedAction::kReveal, GetLastError(), p);
    return;
  }
  if (DWORD error = ShellSelectItems(paths)) ShowFailureNotice(FailedAction::kReveal, error, p);
}

void OpenFolderInFileManager(HWND owner, const std::wstring& folder) {
  if (RealPaths({folder}).empty()) return;
  std::wstring t = RevealTemplate();
  if (!t.empty()) {
    std::wstring program, launchLine;
    // Only the template's program is used, with the folder as its one argument, since the folder
    // is to be opened and not selected. When the program is not found, the handler is tried next.
    if (FindLaunchProgram(t, &program, &launchLine)) {
      if (!LaunchRevealCommand(QuoteCommandLineArgument(program) + L" " + QuoteCommandLineArgument(folder))) {
        ShowFailureNotice(FailedAction::kReveal, GetLastError(), folder);
      }
      return;
    }
  }
  std::wstring h = NonExplorerFolderHandler();
  if (!h.empty()) {
    if (!LaunchRevealCommand(ExpandFolderHandler(h, folder))) ShowFailureNotice(FailedAction::kReveal, GetLastError(), folder);
    return;
  }
  if (DWORD code = ShellOpenFolder(owner, folder)) {
    // SE_ERR_NOASSOC is 31, which as a system error code means something else, so it is translated
    // before the notice shows it.
    ShowFailureNotice(FailedAction::kReveal, code == SE_ERR_NOASSOC ? ERROR_NO_ASSOCIATION : code, folder);
  }
}

void OpenOrRevealSelection(HWND owner, const std::vector<std::wstring>& paths) {
  HideTooltip();  // the window it opens comes over the drawer
  if (paths.size() == 1 && IsRealDirectory(paths[0])) {
    OpenFolderInFileManager(owner, paths[0]);
  } else {
    RevealInFileManager(paths);
  }
}
