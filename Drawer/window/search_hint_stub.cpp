#include "Drawer/window/search_hint.h"

// Stand-in until the search header's hints land.
std::wstring SearchHintText() { return L""; }
