// The program logo that both tools' menus draw in their owner-drawn header item.
#pragma once
#include <windows.h>

// The logo, size × size at (x, y), drawn four times larger and averaged down.
void PaintDrawerLogo(HDC hdc, int x, int y, int size);
