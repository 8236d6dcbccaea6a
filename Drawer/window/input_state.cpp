#include "Drawer/window/input_state.h"

HoverRecord HoverState;
PointerRecord PointerState;
bool MenuOpen = false;
bool SearchFocus = false;
bool HistoryDropdownOpen = false;

int32_t QueryCaret = 0, QueryAnchor = -1;
std::vector<float> QueryCaretX;
int32_t QueryFirstVisible = 0;
bool RenameMode = false;
std::wstring RenameText;
int32_t RenameCaret = 0, RenameAnchor = -1;
std::vector<float> RenameCaretX;
