/*
 * Builds the panel's set of GDI+ fonts for a DPI from the first usable font family, and replaces
 * the whole set when asked again. RecreateUiFonts empties the caches tied to the old fonts,
 * deletes those fonts, then makes the new ones from a single family that it releases at the end.
 * Failures leave null fonts in UiFonts rather than stopping the rebuild.
 */
#include "Drawer/window/ui_fonts.h"

#include <vector>

#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/text_cache.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

UiFontSet UiFonts;

namespace {

// In order of preference: a later name is tried only when the earlier ones can't be opened.
const wchar_t* const kPanelFamilies[] = {L"Microsoft YaHei UI", L"Microsoft YaHei", L"Segoe UI"};

GpFontFamily* FirstInstalledFamily() {
  GpFontCollection* installed = nullptr;
  if (GdipNewInstalledFontCollection(&installed) != Ok || !installed) return nullptr;
  INT count = 0;
  if (GdipGetFontCollectionFamilyCount(installed, &count) != Ok || count < 1) return nullptr;
  if (count > 4096) count = 4096;
  std::vector<GpFontFamily*> families(static_cast<size_t>(count), nullptr);
  INT found = 0;
  if (GdipGetFontCollectionFamilyList(installed, count, families.data(), &found) != Ok || found < 1) return nullptr;
  GpFontFamily* copy = nullptr;
  if (GdipCloneFontFamily(families[0], &copy) != Ok) return nullptr;
  return copy;
}

// Takes the pointer by reference to null it, so a slot holds no deleted font if making its
// successor fails.
void DeleteFont(GpFont*& font) {
  if (font) GdipDeleteFont(font);
  font = nullptr;
}

// The size is scaled to whole pixels first and passed with UnitPixel, so GDI+ applies no DPI
// scaling of its own on top.
GpFont* MakeFont(GpFontFamily* family, int size, int dpi, INT style) {
  if (!family) return nullptr;
  GpFont* font = nullptr;
  REAL px = static_cast<REAL>(ScaleLength(size, dpi));
  if (GdipCreateFont(family, px, style, UnitPixel, &font) == Ok && font) return font;
  // A family without a bold face still gives a regular font.
  font = nullptr;
  if (style != FontStyleRegular && GdipCreateFont(family, px, FontStyleRegular, UnitPixel, &font) == Ok) return font;
  return nullptr;
}

}  // namespace

GpFontFamily* ResolveFontFamily(const wchar_t* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(names[i], nullptr, &family) == Ok && family) return family;
  }
  GpFontFamily* generic = nullptr;
  if (GdipGetGenericFontFamilySansSerif(&generic) == Ok && generic) {
    // The caller deletes what it gets, so it is handed a clone instead of the generic family
    // itself.
    GpFontFamily* copy = nullptr;
    if (GdipCloneFontFamily(generic, &copy) == Ok && copy) return copy;
  }
  return FirstInstalledFamily();
}

void RecreateUiFonts(int dpi) {
  // Kept lines, widths and body bands are keyed by font: a new font may take an old one's address.
  ClearTextCache();
  ClearBodyBandCache();
  DeleteFont(UiFonts.Regular14);
  DeleteFont(UiFonts.Regular11);
  DeleteFont(UiFonts.Bold14);
  DeleteFont(UiFonts.Bold13);
  DeleteFont(UiFonts.Regular10);
  GpFontFamily* family = ResolveFontFamily(kPanelFamilies, sizeof(kPanelFamilies) / sizeof(kPanelFamilies[0]));
  UiFonts.Regular14 = MakeFont(family, 14, dpi, FontStyleRegular);
  UiFonts.Regular11 = MakeFont(family, 11, dpi, FontStyleRegular);
  UiFonts.Bold14 = MakeFont(family, 14, dpi, FontStyleBold);
  UiFonts.Bold13 = MakeFont(family, 13, dpi, FontStyleBold);
  UiFonts.Regular10 = MakeFont(family, 10, dpi, FontStyleRegular);
  if (family) GdipDeleteFontFamily(family);
  // Comes last, when the new fonts are already in UiFonts.
  SetChipBandTexts();
}
