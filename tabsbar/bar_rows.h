// The bar's rows over the window list, and the kept orders in the registry.
#pragma once

void LoadKeptOrders();
void BuildRows();
void MoveRow(int from, int to);
// The row that holds the foreground window (or its root owner), or -1.
int RowOfForegroundWindow();
