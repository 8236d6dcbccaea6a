// One drawer per session: a second start replaces the running one.
#pragma once

#include <string>

// Takes the mutex and ends a running instance (common/single_instance.h). False when this start gives up
// (the old instance could not be ended, or another start won); `replaced` tells whether another instance was running.
// `skippedPid` is the process that holds the drawer's window without being a drawer (left running), else 0.
// `note` is the line to log when the start goes on without the mutex or gives up, else empty.
bool ReplaceRunningInstance(bool* replaced, unsigned long* skippedPid, std::wstring* note);

// Whether a process id runs an image with the file name "Caskel.exe".
bool ProcessIsDrawer(unsigned long pid);
