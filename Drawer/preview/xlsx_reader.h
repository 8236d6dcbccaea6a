// Workbook packages (.xlsx/.xlsm) into the sheet model: the first of the first five sheets with a cell,
// at most 64 rows and the columns A to P drawn.
#pragma once
#include <cstddef>

#include "Drawer/preview/sheet_grid.h"

// The whole package in memory. False when it is no ZIP or no tried sheet yields a cell.
bool ReadXlsxGrid(const unsigned char* data, size_t size, SheetGrid& grid);
