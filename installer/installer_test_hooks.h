// Start-up hook that only the test build of the installer answers; the shipped program links the empty one.
#pragma once

void RunInstallerTestHook();
