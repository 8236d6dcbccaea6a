// The update check of the tools.
#pragma once
#include <string>

// Starts the update probe at most once per process; silent shows nothing unless an update is found.
void StartUpdateProbeOnce(bool silent);
// The version of a downloaded, verified update waiting to be installed; empty when none is ready.
std::wstring GetReadyUpdateVersion();
