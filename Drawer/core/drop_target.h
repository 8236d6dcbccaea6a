// Files dropped on the panel.
#pragma once
#include <ole2.h>

// The drop target registered on the drawer window; null while there is none.
IDropTarget* DrawerDropTarget();
