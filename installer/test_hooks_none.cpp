/*
 * Supplies an empty hook, so calling it has no effect.
 */
#include "installer/installer_test_hooks.h"

void RunInstallerTestHook() {}
