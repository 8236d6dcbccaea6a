/*
 * Maps a menu id to its action and tells the caller whether the id was a shared one. The result
 * says nothing about success: a cancelled export or a failed installer launch still returns true.
 * Auto-start keeps three places in step, the Hub field, the stored setting and the Run entry.
 */
#include "common/hub_commands.h"

#include "common/diagnostics.h"
#include "common/hub.h"
#include "common/hub_window.h"
#include "common/settings_registry.h"
#include "common/ui_strings.h"
#include "common/updater.h"

namespace {

void InstallReadyUpdate() {
  // The command can arrive with no update ready; it then does nothing.
  if (GetReadyUpdateVersion().empty()) return;
  if (!LaunchReadyUpdate()) {
    MessageBoxW(nullptr, Localize(L"更新安装器启动失败，可手动运行下载的安装包。"), L"Orvella", MB_ICONWARNING);
  }
}

void ConfirmAndExport() {
  int answer = MessageBoxW(nullptr,
                           Localize(L"诊断包会打包本机运行日志与崩溃转储，其中可能包含窗口标题与文件路径。\n"
                                    L"请确认内容后再发送给官方。"),
                           L"Orvella", MB_ICONINFORMATION | MB_OKCANCEL);
  // Cancelling or closing the box exports nothing.
  if (answer == IDOK) ExportDiagnostics();
}

// The Run entry decides the new state, not the stored flag.
void ToggleAutoStart() {
  // An entry with another folder's path counts as unregistered, so the toggle rewrites it for this
  // program instead of deleting it.
  bool enable = !IsToolAutoStartRegistered();
  Hub.startWithWindows = enable;
  WriteSettingDword(L"StartWithWindows", enable ? 1 : 0);
  WriteSettingDword(L"LogEnabled", Hub.logEnabled ? 1 : 0);
  SetToolAutoStart(enable);
}

}  // namespace

bool HandleHubCommand(UINT id) {
  switch (id) {
    case IDM_HUB_SETTINGS:
      ShowHub(HubPageSettings);
      return true;
    case IDM_HUB_ABOUT:
      ShowHub(HubPageAbout);
      return true;
    case IDM_INSTALL_UPDATE:
      InstallReadyUpdate();
      return true;
    case IDM_EXPORT_DIAGNOSTICS:
      ConfirmAndExport();
      return true;
    case IDM_CHECK_UPDATES:
      StartUpdateProbeOnce(false);
      return true;
    case IDM_TOGGLE_AUTOSTART:
      ToggleAutoStart();
      return true;
  }
  return false;
}
