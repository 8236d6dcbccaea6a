// The panel's five GDI+ fonts, sized in pixels for the window's DPI.
#pragma once
#include <cstddef>

#include "common/gdiplus_include.h"

struct UiFontSet {
  Gdiplus::GpFont* Regular14 = nullptr;
  Gdiplus::GpFont* Regular11 = nullptr;
  Gdiplus::GpFont* Bold14 = nullptr;
  Gdiplus::GpFont* Bold13 = nullptr;
  Gdiplus::GpFont* Regular10 = nullptr;
};
extern UiFontSet UiFonts;

// The first family of `names` that exists, else the generic sans-serif family, else the first
// installed family; null only when the system has no font at all. The caller deletes it.
Gdiplus::GpFontFamily* ResolveFontFamily(const wchar_t* const* names, size_t count);

// Deletes the fonts and creates them again for `dpi`.
void RecreateUiFonts(int dpi);
