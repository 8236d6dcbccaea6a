#include "Drawer/core/drop_target.h"

// Stand-in until drag and drop lands.
IDropTarget* DrawerDropTarget() { return nullptr; }

bool DragOutActive = false;
void DragOutSelection() {}
