// Keyboard, character, IME and focus input of the drawer window.
#pragma once
#include <windows.h>

// true when the key was handled and DefWindowProcW must not see it.
bool OnKeyDown(HWND window, WPARAM key);
void OnChar(HWND window, WPARAM character);
void OnImeStartComposition(HWND window);
void OnKillFocus(HWND window);
