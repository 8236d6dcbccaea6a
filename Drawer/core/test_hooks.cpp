#include "Drawer/core/test_hooks.h"

#include "tests/Drawer/test_hook_ids.h"

// The test build's answers to messages that the tests post.
bool HandleTestHook(HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (message == kTestHookCrash) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;  // an access violation for the crash filter
    *result = 0;
    return true;
  }
  return false;
}
