#include "Drawer/window/tooltip.h"

// Stand-in until the tooltip lands.
void UpdateHoverIntentTimer() {}
