// Files dropped on the panel.
#pragma once
#include <ole2.h>

// The drop target registered on the drawer window; null while there is none.
IDropTarget* DrawerDropTarget();

extern bool FilesDraggedOver;  // files from outside are over the panel
extern bool DragOutActive;     // rows are being dragged out of the panel
// Starts dragging the selected rows out of the panel.
void DragOutSelection();
