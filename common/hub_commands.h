// The menu commands both tools share; each tool's menu hands a chosen id here first.
#pragma once
#include <windows.h>

enum HubCommandId : UINT {
  IDM_HUB_SETTINGS = 200,
  IDM_HUB_ABOUT = 202,
  IDM_INSTALL_UPDATE = 203,
  IDM_EXPORT_DIAGNOSTICS = 204,
  IDM_CHECK_UPDATES = 205,
  IDM_TOGGLE_AUTOSTART = 206,
};

// True when id is one of the shared commands (whatever the outcome); false lets the tool handle it.
bool HandleHubCommand(UINT id);
