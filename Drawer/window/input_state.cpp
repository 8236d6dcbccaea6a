#include "Drawer/window/input_state.h"

HoverRecord HoverState;
PointerRecord PointerState;
bool MenuOpen = false;
bool SearchFocus = false;
bool HistoryDropdownOpen = false;
