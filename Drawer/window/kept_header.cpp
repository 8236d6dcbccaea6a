// The header and the sub-header row of the open drawer at rest, copied back from their last drawing
// while everything they show and the pixels under them are the same. A name being edited, a search and
// browsing are drawn each time.
#include <climits>
#include <string>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/locations.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_body_model.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"

using namespace Gdiplus;

bool KeepBodyBands = true;

namespace {

// What the two rows' pixels depend on in the states kept.
struct HeaderFace {
  int W = 0, dpi = 0, headerHeight = 0, subHeaderHeight = 0;
  float top = 0, right = 0, s = 0;
  double drawer = 0;
  uint32_t accent = 0;
  GpFont* regular = nullptr;
  GpFont* bold = nullptr;
  bool quickView = false, searchBoxOpen = false, scopeSet = false;
  int searchMode = 0;
  std::wstring title, pill, root, lastFolder;
  bool folderHot = false, iconHot = false;
  int pointerX = INT_MIN, pointerY = INT_MIN;  // over the header's own row
  bool operator==(const HeaderFace&) const = default;
};

struct KeptHeader {
  HeaderFace face;
  LayerReplay replay;
  LayoutRect quickView, title;  // the hit rectangles the drawing left
};
KeptHeader keptHeader;

struct HeaderContext {
  const PanelLayout* l;
  const BodyFrame* b;
};

void DrawHeaderRows(DrawSurface& surface, const void* context) {
  const HeaderContext& c = *static_cast<const HeaderContext*>(context);
  PaintBodyHeader(surface, *c.l, *c.b);
  PaintSubHeader(surface, *c.l, *c.b);
}

bool Kept(const PanelLayout& l, const BodyFrame& b) {
  return KeepBodyBands && b.drawer >= 1 && !l.browseMode && !RenameMode && SearchMode == 0 && !SearchFocus && QueryText.empty() &&
         !HistoryDropdownOpen && !CurrentDropCopy().running;
}

HeaderFace FaceOf(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  HeaderFace f;
  f.W = l.W;
  f.dpi = l.m.Dpi;
  f.headerHeight = l.m.HeaderHeight;
  f.subHeaderHeight = l.m.SubHeaderHeight;
  f.top = b.top;
  f.right = b.right;
  f.s = b.s;
  f.drawer = b.drawer;
  f.accent = b.accent;
  f.regular = UiFonts.Regular11;
  f.bold = UiFonts.Bold14;
  f.quickView = l.quickView;
  f.searchBoxOpen = l.searchBoxOpen;
  f.scopeSet = l.scopeSet;
  f.searchMode = l.searchMode;
  f.title = DrawerTabs[l.currentTab].name;
  f.pill = HeaderCountPill(surface, l).text;
  f.root = DrawerRoot.empty() ? std::wstring(Localize(L"我的桌面")) : DrawerRoot;
  if (!LastFolder.empty()) f.lastFolder = LocationDisplayName(LastFolder);
  int x = HoverState.lastX, y = HoverState.lastY;
  f.folderHot = IsPointOnOpenFolderButton(l, x, y);
  f.iconHot = SearchBoxIconRect(l).Contains(x, y);
  if (y >= l.bodyTop && y < l.bodyTop + l.m.HeaderHeight) {
    f.pointerX = x;
    f.pointerY = y;
  }
  return f;
}

}  // namespace

void ClearKeptHeader() { keptHeader = KeptHeader(); }

void ClearBodyBandCache() {
  ClearKeptHeader();
  ClearKeptChips();
  ClearKeptRows();
}

void PaintHeaderRows(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  HeaderContext c{&l, &b};
  if (!Kept(l, b)) {
    DrawHeaderRows(surface, &c);
    return;
  }
  HeaderFace face = FaceOf(surface, l, b);
  bool same = keptHeader.face == face;
  if (!same) keptHeader.face = std::move(face);
  // The search box and the corner button lie in the row below the header, beside the chips or above
  // them.
  int top = l.bodyTop, bottom = top + l.m.HeaderHeight + l.m.SubHeaderHeight + l.m.ChipStripHeight + Px(l.m, 4);
  if (DrawReplayedPart(surface, 0, top, static_cast<int>(b.right), bottom, same, &keptHeader.replay, DrawHeaderRows, &c)) {
    QuickViewRect = keptHeader.quickView;
    TitleRect = keptHeader.title;
    BreadcrumbHits.clear();
    HistoryDropdownRects.clear();
  } else {
    keptHeader.quickView = QuickViewRect;
    keptHeader.title = TitleRect;
  }
}
