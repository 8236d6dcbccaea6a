/*
 * Defines the bar's shared globals, which start empty, null or at their defaults.
 */
#include "tabsbar/bar_state.h"

BarSettings Bar;
BarUiState BarUi;
HWND BarWindow = nullptr;
std::vector<WindowEntry> WindowList;
std::vector<TabRow> Rows;
ActivationOrder Activation;
AppOrderList AppOrder;
WindowOrderList WindowOrder;
int FoldCounter = 0;
