// Showing items in the file manager.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

void OpenOrRevealSelection(HWND owner, const std::vector<std::wstring>& paths);
void OpenFolderInFileManager(HWND owner, const std::wstring& folder);
void RevealInFileManager(const std::vector<std::wstring>& paths);
// Starts a command line without waiting and logs it; false when it could not start.
bool LaunchRevealCommand(const std::wstring& commandLine);

// The command registered for folders; the default asks the "directory" association, tests give a
// stand-in (Wine registers none). Empty when there is none.
struct RevealSeam {
  std::wstring (*folderHandler)();
};
extern RevealSeam RevealSources;
extern const RevealSeam kRealRevealSources;
std::wstring AssociatedFolderHandler();
