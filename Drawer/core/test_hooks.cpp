#include "Drawer/core/test_hooks.h"

#include <string>

#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drawers_ini.h"
#include "tests/Drawer/test_hook_ids.h"

namespace {

bool FailingWrite(HANDLE, const void*, DWORD) { return false; }

// "drawer k name=N cat=C items=n", then one "  item name=N cat=C sub=S row=R size=B" per item.
void DumpDrawers() {
  for (size_t k = 0; k < DrawerTabs.size(); ++k) {
    const DrawerTab& tab = DrawerTabs[k];
    AppendLogLine(L"drawer " + std::to_wstring(k) + L" name=" + tab.name + L" cat=" + std::to_wstring(tab.category) +
                  L" items=" + std::to_wstring(tab.items.size()));
    for (const DrawerItem& item : tab.items) {
      AppendLogLine(L"  item name=" + item.name + L" cat=" + std::to_wstring(item.category) + L" sub=" +
                    std::to_wstring(item.subKind) + L" row=" + std::to_wstring(item.typeRow) + L" size=" +
                    std::to_wstring(item.size));
    }
  }
  AppendLogLine(L"dump end generation=" + std::to_wstring(ItemsGeneration));
}

}  // namespace

// The test build's answers to messages that the tests post.
bool HandleTestHook(HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  switch (message) {
    case kTestHookCrash: {
      volatile int* nowhere = nullptr;
      *nowhere = 1;  // an access violation for the crash filter
      *result = 0;
      return true;
    }
    case kTestHookDumpDrawers:
      DumpDrawers();
      *result = static_cast<LRESULT>(ItemsGeneration);
      return true;
    case kTestHookFailSaves:
      IniFiles.write = wParam ? FailingWrite : kRealIniFiles.write;
      *result = 0;
      return true;
    case kTestHookSaveDrawers:
      *result = SaveDrawersIni() ? 1 : 0;
      return true;
    default:
      return false;
  }
}
