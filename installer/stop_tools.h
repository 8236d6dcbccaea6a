// Stopping the running copies of the installed tools before their files are replaced or removed.
#pragma once
#include <string>

struct ToolToStop {
  const wchar_t* exeName;      // "Caskel.exe"
  std::wstring installedPath;  // only processes of this image are stopped
  const wchar_t* windowClass;  // the main window a second start of the tool closes
};

// Asks each running copy of the tools to close (WM_CLOSE to its main window, as a second start does),
// waits at most `closeMs` for all of them to end, then ends what still runs. Each stopped process is
// logged: "stop tool=NAME pid=N closed" or "... ended". Copies running from any other folder are left
// alone. Returns once every stopped process has ended (or could not be ended).
void StopRunningTools(const ToolToStop* tools, int count, unsigned closeMs);
