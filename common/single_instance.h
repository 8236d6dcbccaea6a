// One instance per session: a new start replaces the running one.
#pragma once
#include <windows.h>

struct SingleInstanceRule {
  const wchar_t* mutexName;
  const wchar_t* windowClass;
  // Whether the process holding the window may be ended when it ignores WM_CLOSE.
  bool (*mayEnd)(DWORD pid);
};

struct SingleInstanceResult {
  bool run = false;       // this start owns the mutex and goes on
  bool replaced = false;  // another instance held the mutex at start
  DWORD skippedPid = 0;   // the window's process that `mayEnd` refused, else 0
};

// Takes the mutex, initially owned; the handle stays open while this start runs. When another start
// holds it: waits (bounded) for its window, closes it (then ends its process), and goes on only once
// this start owns the mutex. A holder that shows no window in time, or another start that got the mutex
// first, makes this start give up. Of many concurrent starts exactly one goes on.
SingleInstanceResult TakeSingleInstance(const SingleInstanceRule& rule);
