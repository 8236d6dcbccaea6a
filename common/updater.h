// The update check of the tools.
#pragma once

// Starts the update probe at most once per process; silent shows nothing unless an update is found.
void StartUpdateProbeOnce(bool silent);
