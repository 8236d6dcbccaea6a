// One drawer per session: a second start replaces the running one.
#pragma once

// Takes the mutex and ends a running instance. False when the old instance could not be ended
// (the new start then gives up); `replaced` tells whether another instance was running.
// `skippedPid` is the process that holds the drawer's window without being a drawer (left running), else 0.
bool ReplaceRunningInstance(bool* replaced, unsigned long* skippedPid);

// Whether a process id runs an image with the file name "Caskel.exe".
bool ProcessIsDrawer(unsigned long pid);
