#include "common/hub.h"

// Stand-in until the common services land: nothing to start yet.
void HubInit(HINSTANCE, HWND, HubTool) {}
