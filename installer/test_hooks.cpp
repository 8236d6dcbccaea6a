#include <windows.h>

#include "installer/installer_test_hooks.h"

// ORVELLA_TEST_FAULT=1 makes the test build fault right after its crash filter is installed.
void RunInstallerTestHook() {
  wchar_t value[8] = {};
  if (GetEnvironmentVariableW(L"ORVELLA_TEST_FAULT", value, 8) == 0 || value[0] != L'1') return;
  volatile int* nowhere = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(value[1]) + 16);
  *nowhere = 1;
}
