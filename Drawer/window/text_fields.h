// The search box and the tab-name field: keys, caret from a pointer x, the IME windows.
#pragma once
#include <windows.h>

#include <string>

// One WM_KEYDOWN (isCharacter false) or WM_CHAR applied to a field; Shift is read from the keyboard.
int EditFieldHandleKey(std::wstring& text, int& caret, int& anchor, unsigned code, bool isCharacter);
int QueryCaretFromX(int x);
int RenameCaretFromX(int x);
// Puts the IME composition and candidate windows at the caret of the field being edited.
void PositionImeWindows(HWND window);
// Typing goes to the search box: a search mode, focus, a query or the open history dropdown.
bool IsTextEntryActive();
