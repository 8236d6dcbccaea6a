#include "common/updater.h"

// Stand-in until the updater lands: no probe, never an update.
void StartUpdateProbeOnce(bool) {}
std::wstring GetReadyUpdateVersion() { return std::wstring(); }
