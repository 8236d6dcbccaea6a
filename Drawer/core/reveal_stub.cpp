#include "Drawer/core/reveal.h"

// Stand-in until reveal in the file manager lands.
void OpenOrRevealSelection(HWND, const std::vector<std::wstring>&) {}
