/*
 * Paints the card, the name or its edit field, and then the peek popup, in that order so the popup
 * lies on top. Along the way it stores TitleRect from the same card geometry, so the click area
 * follows each paint. Opacities scale with drawer, which fades the card in and out.
 */
#include "Drawer/window/panel_body.h"

#include "Drawer/core/drawer_state.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/ui_fonts.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// Stand-in until the body painters land: a plain card with the drawer's name, or the name being
// edited in a white field; the title's area takes the click that renames.
void PaintDrawerBody(DrawSurface& surface, const PanelLayout& l, double drawer) {
  const PanelMetricsRecord& m = l.m;
  RectF card(static_cast<REAL>(Px(m, 8)), static_cast<REAL>(l.bodyTop),
             static_cast<REAL>(l.W - m.StripWidth - Px(m, 8)), static_cast<REAL>(l.bodyHeight));
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) == Ok) {
    RecordStatus(surface, AddArcRoundRect(path, card, static_cast<float>(Px(m, 10))));
    FillPathArgb(surface, path, ToArgb(0xFFFFFF, static_cast<int>(235 * drawer)));
    GdipDeletePath(path);
  }
  // There is no range check: currentTab must be a valid index, so a tab has to be open.
  const DrawerTab& tab = DrawerTabs[l.currentTab];
  TitleRect.left = static_cast<int>(card.X) + Px(m, 8);
  TitleRect.top = static_cast<int>(card.Y) + Px(m, 3);
  TitleRect.right = static_cast<int>(card.X + card.Width) - Px(m, 40);
  TitleRect.bottom = static_cast<int>(card.Y) + m.HeaderHeight - Px(m, 3);
  if (RenameMode) {
    // The field spans the same left and right edges as TitleRect: 8 px in, and 8 + 48 px taken off
    // in all leaves 40 px at the right.
    RectF box(card.X + Px(m, 8), card.Y + Px(m, 5), card.Width - Px(m, 48), static_cast<REAL>(m.HeaderHeight - Px(m, 10)));
    GpPath* field = nullptr;
    if (GdipCreatePath(FillModeAlternate, &field) == Ok) {
      RecordStatus(surface, AddArcRoundRect(field, box, static_cast<float>(Px(m, 5))));
      FillPathArgb(surface, field, ToArgb(0xFFFFFF, static_cast<int>(232 * drawer)));
      DrawPathArgb(surface, field, ToArgb(tab.accent, static_cast<int>(165 * drawer)), 1);
      GdipDeletePath(field);
    }
  }
  // The edited text uses the same font and box as the name, so it does not jump when renaming
  // starts.
  DrawTextLine(surface, RenameMode ? RenameText : tab.name, UiFonts.Bold14, BlendColor(tab.accent, 0, 38), static_cast<int>(255 * drawer),
               RectF(card.X + Px(m, 16), card.Y, card.Width - Px(m, 32), static_cast<REAL>(m.HeaderHeight)),
               StringAlignmentNear, StringTrimmingEllipsisCharacter);
  PaintPeekPopup(surface, l.W, l.H, drawer);
}
