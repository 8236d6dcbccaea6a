/*
 * Defines the input state shared across the window; text anchors start at -1, carets at 0.
 */
#include "Drawer/window/input_state.h"

HoverRecord HoverState;
PointerRecord PointerState;
bool MenuOpen = false;
bool SearchFocus = false;
bool HistoryDropdownOpen = false;
bool RenameMode = false;
std::wstring RenameText;
int32_t RenameCaret = 0, RenameAnchor = -1;
int32_t QueryCaret = 0, QueryAnchor = -1;
bool QueryRecalled = false;
