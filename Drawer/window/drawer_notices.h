// What the drawer window does when a thread's notice arrives.
#pragma once
#include <cstdint>

// Tick count of the last folder-change notice that was acted on (0 at start).
extern uint32_t DirChangeTick;

// WM_APP_DIR_CHANGED: drops a notice within 300 ms of the last handled one; otherwise empties the
// last-write cache, rescans and repaints.
void OnDirChanged();
