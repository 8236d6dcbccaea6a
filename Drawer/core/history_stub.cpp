#include "Drawer/core/history.h"

// Stand-in until the histories land.
void RefreshQuickViewFolder() {}
