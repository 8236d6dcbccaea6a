#include "common/updater.h"

// Stand-in until the updater lands: no probe.
void StartUpdateProbeOnce(bool) {}
