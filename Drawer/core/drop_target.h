// Files dropped on the panel, and rows dragged out of it.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

// The drop target registered on the drawer window; it lives as long as the process.
IDropTarget* DrawerDropTarget();

extern bool FilesDraggedOver;  // files from outside are over the panel
extern bool DragOutActive;     // rows are being dragged out of the panel
// Starts dragging the selected rows out of the panel.
void DragOutSelection();

// The paths of a CF_HDROP block, each read at its full length.
std::vector<std::wstring> DroppedPaths(HDROP drop);
