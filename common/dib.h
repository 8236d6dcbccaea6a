// 32-bit top-down DIB sections for off-screen drawing.
#pragma once
#include <windows.h>

// A width x height DIB section compatible with `dc`; null (and *bits null) when it cannot be made.
HBITMAP CreateTopDownDib(HDC dc, int width, int height, void** bits);
