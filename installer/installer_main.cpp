// Orvella's entry: crash filter, folders, then the switches choose the window, a silent install or an uninstall.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "common/crash_dumps.h"
#include "installer/command_line.h"
#include "installer/install_steps.h"
#include "installer/installer_paths.h"
#include "installer/installer_test_hooks.h"
#include "installer/installer_window.h"

namespace {

int RunWindow(HINSTANCE instance) {
  if (!CreateInstallerWindow(instance)) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (LaunchAfterExit) LaunchTools();
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  InstallCrashDumpFilter(L"setup");
  RunInstallerTestHook();
  SetProcessDPIAware();
  // Without its folders the installer would write to and delete from the drive root.
  if (!FillInstallerPaths()) return 1;
  CoInitialize(nullptr);

  const wchar_t* full = GetCommandLineW();
  InstallerSwitches switches = ReadSwitches(ArgumentText(full ? full : L""));
  int exitCode = 0;
  if (switches.uninstall) {
    ConfirmAndUninstall(nullptr, !switches.silent);
  } else if (switches.silent) {
    bool installed = InstallAll(true);
    if (installed) LaunchTools();
    exitCode = installed ? 0 : 1;
  } else {
    exitCode = RunWindow(instance);
  }
  CoUninitialize();
  return exitCode;
}
