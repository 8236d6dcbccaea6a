// Hooks that only the test build of the drawer answers; the shipped program links the empty set.
#pragma once
#include <windows.h>

// True when the message was a test hook and `result` holds its answer.
bool HandleTestHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// In the test build, the picture helper's start takes CASKEL_TEST_HELPER_START_MS longer, as on a
// loaded machine; nothing in the shipped program.
void PauseHelperStart();
// ... and each of its decodes CASKEL_TEST_HELPER_DECODE_MS longer by the clock, using no processor.
void PauseHelperDecode();
