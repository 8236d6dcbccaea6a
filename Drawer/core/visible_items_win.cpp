// Whether the peek's row is still the same entry and on screen.
#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_layout_state.h"

// The tests run from cheap to costly: peek and panel first, then tab and folder, then the row's
// path, and only at the end the layout.
bool IsAnchorEntryShown() {
  if (PeekFolder.empty() || !MainWindow || PanelAnimation.DrawerReveal < 0.5) return false;
  if (PeekState.anchorTab != CurrentTab || WideCompareNoCase(PeekState.anchorFolder, BrowsePath) != 0) return false;
  int32_t r = PeekState.index;
  size_t rows = BrowsePath.empty() ? ViewIndex.size() : DisplayRows.size();
  if (r < 0 || static_cast<size_t>(r) >= rows) return false;
  // A row number can pass to another entry when the list is rebuilt, so the path must still match.
  if (WideCompareNoCase(VisibleEntryPath(r), PeekState.path) != 0) return false;
  PanelLayout l = GatherPanelLayout(PanelPlacement.width, PanelPlacement.H);
  int top = 0, height = 0;
  if (PanelAnimation.DrawerReveal > 0.02) {
    top = static_cast<int>(PanelAnimation.PanelTop);
    height = static_cast<int>(PanelAnimation.PanelHeight);
  } else {
    top = BodyTop(PanelPlacement.H, CurrentTab);
    height = PanelHeightFor(PanelPlacement.H, CurrentTab);
  }
  int offset = r - ScrollRow;
  // With ScrollRow 10, row 12 has offset 2 and shows if at least three rows fit.
  return offset >= 0 && offset < VisibleRowCount(l, top, height);
}
