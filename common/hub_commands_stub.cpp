#include "common/hub_commands.h"

// Stand-in until the shared commands land: the tool handles every id itself.
bool HandleHubCommand(UINT) { return false; }
