// The bar painter: the whole bar into an off-screen bitmap, copied with one BitBlt.
#pragma once
#include <windows.h>

#include <vector>

#include "tabsbar/tab_layout.h"

// Layout inputs from the bar's current size, metrics and rows.
LayoutInput CurrentLayoutInput();
// Layout of the current rows; updates overflow and clamps scrollOffset.
std::vector<RECT> LayoutBarTabs(int* overflowAmount);
void BuildTabOutlinePath(HDC dc, const RECT& rect, int cornerRadius, int flareWidth, int flareHeight, bool hanging);
void PaintBar(HDC dc, int width, int height);
