// One instance per session: a new start replaces the running one.
#pragma once
#include <windows.h>

#include <string>

struct SingleInstanceRule {
  const wchar_t* mutexName;
  const wchar_t* windowClass;
  // Whether the process holding the window may be ended when it ignores WM_CLOSE.
  bool (*mayEnd)(DWORD pid);
};

struct SingleInstanceResult {
  bool run = false;        // this start goes on
  bool replaced = false;   // another instance held the mutex at start
  bool unowned = false;    // it goes on without owning the mutex: its holder showed no window in time
  bool otherWon = false;   // it gives up: another start showed its window first
  bool guardHeld = false;  // it gives up: the mutex and the second guard are held, no window showed in time
  DWORD skippedPid = 0;    // the window's process that `mayEnd` refused, else 0
  DWORD stayedPid = 0;     // it gives up: the process of the window that did not go, else 0
};

// Takes the mutex, initially owned; the handle stays open while this start runs. When another start
// holds it: waits (bounded, long enough for a start under way to show its window) for its window,
// closes it (then ends its process), and goes on once this start owns the mutex. Of concurrent starts
// whose holders show their windows in time exactly one goes on. A holder that shows no window in time
// (before or after its window closed) does not stop the start: it goes on without owning the mutex, once
// it holds a second guard; of the starts made together beside such a holder exactly one goes on.
// It gives up when the old window stays, when another start showed its window first, or when the
// guard too is held and no window shows in time.
SingleInstanceResult TakeSingleInstance(const SingleInstanceRule& rule);

// The log line for a start `pid` that goes on without the mutex or gives up; empty otherwise.
std::wstring SingleInstanceNote(const SingleInstanceResult& result, DWORD pid);
