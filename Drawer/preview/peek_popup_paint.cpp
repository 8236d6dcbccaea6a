// The peek popup beside its row: a folder listing, an archive listing or a preview card.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/preview/peek_hits.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/preview/peek_paint_parts.h"
#include "Drawer/preview/peek_texts.h"
#include "Drawer/preview/preview_rules.h"
#include "Drawer/search/query_match.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/tooltip.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"
#include "common/utf.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {


// Casts cut toward zero, so a hit rectangle covers whole pixels: a right edge of 91.8 becomes 91.
RECT MakeRect(float l, float t, float r, float b) {
  return RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
}

// The horizontal frame and vertical limits handed to the painters; the final top and bottom are
// settled later by PlacePopup and kept in PeekState.
struct Geometry {
  float x0 = 0, x1 = 0, width = 0;
  int bottomLimit = 0;
  // The y of the row the peek belongs to, from which PeekPopupTop works out the first top.
  int anchorY = 0;
};

Geometry PopupGeometry(int W, int H) {
  Geometry g;
  // Takes the width left beside the strip and margins, held between two bounds. With PeekPx(n)
  // equal to n and a StripWidth of 48, W = 360 leaves 254, while W = 240 leaves 134 and is raised
  // to 150.
  int width = std::clamp(W - (PanelMetrics.StripWidth + PeekPx(48) + PeekPx(10)), PeekPx(150), PeekPx(260));
  g.x0 = PeekPxF(48);
  g.width = static_cast<float>(width);
  g.x1 = g.x0 + g.width;
  g.bottomLimit = H - PeekPx(8);
  PanelLayout l = GatherPanelLayout(W, H);
  // Rows scrolled past are subtracted: index 7 with ScrollRow 5 and a RowHeight of 30 lies 60
  // pixels below the list's top.
  g.anchorY = ListTopOffset(l, l.bodyTop) + (PeekState.index - ScrollRow) * PanelMetrics.RowHeight;
  return g;
}

RECT PlacedCardRect() {
  return RECT{PeekState.placeLeft, PeekState.placeTop, PeekState.placeRight, PeekState.placeBottom};
}

// The top and bottom of the popup for a face that asks for `height`; folders may grow. Whenever the
// card's rectangle changes, the tooltip moves off it or hides.
void PlacePopup(const Geometry& g, int height, bool grows) {
  // An unplaced popup compares as an empty rectangle, so its first placement counts as a change
  // and moves the tooltip too.
  const RECT before = PeekState.placed ? PlacedCardRect() : RECT{};
  // The top is chosen once per placement. Later paints reuse it, so the popup stays put while its
  // contents change, until something clears `placed`.
  if (!PeekState.placed) {
    int top = PeekPopupTop(g.anchorY, height, g.bottomLimit, PeekPx(8));
    PeekState.placeTop = top;
    PeekState.placeBottom = top + height;
    PeekState.placed = true;
  } else if (grows) {
    int current = PeekState.placeBottom - PeekState.placeTop;
    // Growth moves the bottom edge alone and stops at the limit; a smaller height changes nothing.
    // With top 100, bottom 220, a height of 180 and a limit of 260, the bottom becomes 260, not
    // 280.
    if (current < height) PeekState.placeBottom = std::min(PeekState.placeTop + height, g.bottomLimit);
  }
  // Left and right are rewritten on each call, so a new panel width takes effect even after the
  // top is fixed.
  PeekState.placeLeft = static_cast<int32_t>(g.x0);
  PeekState.placeRight = static_cast<int32_t>(g.x1);
  PeekHits.popup = PlacedCardRect();
  if (!EqualRect(&before, &PeekHits.popup)) KeepTooltipOffPeek();
}

// Paints the listing and records its hit rectangles in the same pass, from the same coordinates,
// so a change to the drawing must be matched in PeekHits. The scroll position is read here but not
// corrected.
void PaintFolderFace(DrawSurface& s, const Geometry& g, double f) {
  int entries = static_cast<int>(PeekEntries.size());
  FolderFace face = FolderFaceLayout(g.bottomLimit, entries, PeekState.scroll, PeekPx);
  PlacePopup(g, face.height, true);
  // Painting follows the placed edges, not face.height: an earlier placement may be taller, and
  // growth may have been cut at the bottom limit.
  float top = static_cast<float>(PeekState.placeTop), bottom = static_cast<float>(PeekState.placeBottom);
  float h = bottom - top, x0 = g.x0, x1 = g.x1, width = g.width;
  FillAndOutlineRoundRect(s, RectF(x0, top, width, h), PeekPxF(6), ToArgb(0xFEFCFC, PeekFade(248, f)),
                          ToArgb(0x2C2420, PeekFade(70, f)));
  float y0 = top + PeekPxF(6);
  PeekHits.header = MakeRect(x0 + PeekPxF(4), y0, x1 - PeekPxF(4), y0 + PeekPxF(24));
  GpFont* font = UiFonts.Regular11;
  // At the root of a peek the header holds the folder's name and two buttons; once there is a
  // folder to go back to, the whole header becomes the back target.
  if (PeekBackStack.empty()) {
    float by = y0 + (PeekPxF(24) - PeekPxF(18)) / 2;
    // The buttons are laid out from the right edge inward, so button 1 comes first. With x1 = 300
    // and PeekPxF(n) equal to n, it spans 278 to 296 and button 0 spans 257 to 275.
    PeekHits.buttons[1] = MakeRect(x1 - PeekPxF(4) - PeekPxF(18), by, x1 - PeekPxF(4), by + PeekPxF(18));
    float b0r = static_cast<float>(PeekHits.buttons[1].left) - PeekPxF(3);
    PeekHits.buttons[0] = MakeRect(b0r - PeekPxF(18), by, b0r, by + PeekPxF(18));
    // Ends the title 6 units before button 0 and keeps at least 30. With x0 = 48 and button 0 at
    // 257 the width is 193, so text starting at 58 ends at 251.
    float titleWidth = std::max(PeekPxF(30), static_cast<float>(PeekHits.buttons[0].left) - PeekPxF(6) - (x0 + PeekPxF(4)) - PeekPxF(6));
    DrawTextLine(s, LocationDisplayName(PeekFolder), font, 0x877D78, PeekFade(220, f),
                 RectF(x0 + PeekPxF(10), y0, titleWidth, PeekPxF(24)), StringAlignmentNear, StringTrimmingEllipsisPath);
    for (int b = 0; b < 2; ++b) DrawHeaderGlyph(s, b, PeekHits.buttons[b], PeekState.hoveredButton == b, f);
  } else {
    PeekHits.back = PeekHits.header;
    // -3 in hoveredRow stands for the back header; entry rows use their index in PeekEntries.
    if (PeekState.hoveredRow == -3) {
      const RECT& r = PeekHits.back;
      FillRoundRectArgb(s, RectF(r.left, r.top, r.right - r.left, r.bottom - r.top), PeekPxF(4),
                        ToArgb(WallpaperAccent, PeekFade(34, f)));
    }
    DrawTextLine(s, Localize(L"← 返回"), font, 0x26201E, PeekFade(235, f), RectF(x0 + PeekPxF(10), y0, width - PeekPxF(20), PeekPxF(24)),
                 StringAlignmentNear, StringTrimmingEllipsisWord);
  }
  FillRectArgb(s, RectF(x0 + PeekPxF(6), y0 + PeekPxF(24), width - PeekPxF(12), 1), ToArgb(0, PeekFade(28, f)));
  // The row count is taken from the placed height, which can differ from the height the layout
  // asked for.
  int rows = FolderRowsPainted(static_cast<int>(h), face.fit, entries, PeekState.scroll, PeekPx);
  if (rows <= 0) {
    RectF line(x0 + PeekPxF(10), y0 + PeekPxF(24), width - PeekPxF(20), PeekPxF(24));
    PeekHits.emptyFolder = MakeRect(line.X, line.Y, line.X + line.Width, line.Y + line.Height);
    DrawTextLine(s, Localize(L"（这个文件夹是空的）"), font, 0x877D78, PeekFade(180, f), line, StringAlignmentNear,
                 StringTrimmingEllipsisWord);
  } else {
    // Indexed by entry, unlike rows, icons and names, which are indexed by painted row. With a
    // scroll of 5 the first painted row is rows[0] but nameTruncated[5]. Entries out of view stay
    // 0.
    PeekHits.nameTruncated.assign(PeekEntries.size(), 0);
    for (int i = 0; i < rows; ++i) {
      int e = PeekState.scroll + i;
      // Keeps a scroll position outside the list from reading past PeekEntries.
      if (e < 0 || e >= entries) break;
      float y = y0 + PeekPxF(24) + PeekPxF(24) * i;
      PeekHits.rows.push_back(MakeRect(x0 + PeekPxF(4), y, x1 - PeekPxF(4), y + PeekPxF(24)));
      PeekHits.icons.push_back(MakeRect(x0 + PeekPxF(8), y, x0 + PeekPxF(32), y + PeekPxF(24)));
      std::wstring name = LocationDisplayName(PeekEntries[e]);
      float w = MeasureTextLine(s, name, font).Width;
      // The name's hit box hugs the measured text plus 2 pixels, so the blank space after a short
      // name belongs to the row and not to the name.
      PeekHits.names.push_back(MakeRect(x0 + PeekPxF(32), y, std::min(x0 + PeekPxF(32) + w + 2, x1 - PeekPxF(10)), y + PeekPxF(24)));
      // Uses the same width as the text box drawn below, so the flag agrees with the cut; change
      // both together. At a width of 260 the room is 218, and a name measuring 230 is flagged.
      PeekHits.nameTruncated[e] = w > width - PeekPxF(8) - PeekPxF(34) ? 1 : 0;
      if (e == PeekState.hoveredRow) {
        FillRoundRectArgb(s, RectF(x0 + PeekPxF(4), y, width - PeekPxF(8), PeekPxF(24)), PeekPxF(4), ToArgb(WallpaperAccent, PeekFade(30, f)));
      }
      // The name's position does not depend on the icon, so a virtual location or a null icon just
      // leaves the gap empty.
      if (!IsVirtualLocation(PeekEntries[e])) {
        if (GpImage* icon = GetFileIconImage(PeekEntries[e])) {
          GdipDrawImageRectI(s.graphics, icon, PeekPx(10) + static_cast<INT>(x0), static_cast<INT>(y) + PeekPx(4), PeekPx(16),
                             PeekPx(16));
        }
      }
      DrawTextLine(s, name, font, 0x26201E, PeekFade(235, f), RectF(x0 + PeekPxF(32), y, width - PeekPxF(8) - PeekPxF(34), PeekPxF(24)),
                   StringAlignmentNear, StringTrimmingEllipsisCharacter);
    }
  }
  // Stored for use outside this paint; a negative row count becomes 0, which also keeps the
  // remainder below right.
  PeekState.visibleRows = std::max(rows, 0);
  // With 30 entries, a scroll of 5 and 8 visible rows, 17 remain below.
  int below = entries - PeekState.scroll - PeekState.visibleRows;
  if (below > 0 && rows > 0) {
    std::wstring more = Localize(L"↓ 还有 ") + std::to_wstring(below) + Localize(L" 项 · 滚轮查看");
    DrawTextLine(s, more, font, 0x877D78, PeekFade(185, f), RectF(x0 + PeekPxF(10), bottom - PeekPxF(20), width - PeekPxF(20), PeekPxF(20)),
                 StringAlignmentNear, StringTrimmingEllipsisCharacter);
  }
}

bool RowMatchesFilter(const std::vector<std::string>& keywords, const std::wstring& row) {
  // Without this test the loop would accept each row when there is no filter, and the whole
  // listing would take the accent colour.
  if (keywords.empty()) return false;
  // The full archive path is tested, not just the name shown, so a file can be highlighted for a
  // match in its parent folder. A single failing keyword rejects the row.
  const std::string text = FoldUtf8(WideToUtf8(row));
  for (const std::string& k : keywords) {
    if (!MatchKeyword(k, text)) return false;
  }
  return true;
}

// The level of an archive row: its slashes, less the folder's own.
int RowLevel(const std::wstring& row) {
  bool folder = !row.empty() && row.back() == L'/';
  // "a/" gives 0, "a/b/" gives 1 and "a/b/c.txt" gives 2, so children sit one level deeper than
  // their folder.
  return std::max(0, static_cast<int>(std::count(row.begin(), row.end(), L'/')) - (folder ? 1 : 0));
}

// Carries the inputs through DrawReplayed's untyped context pointer. It lives on
// PaintArchiveFace's stack, so the pointer must not be kept after that call.
struct ArchiveFaceArgs {
  Geometry g;
  ArchiveFace face;
  double f = 0;
};

// Draws the face in full as the callback of DrawReplayed. Besides its arguments it reads
// PeekState, the font and the accent, so a new input used here also needs a place in KeptFace and
// SameFace, or an old picture may be shown.
void DrawArchiveFace(DrawSurface& s, const void* context) {
  const ArchiveFaceArgs& a = *static_cast<const ArchiveFaceArgs*>(context);
  const Geometry& g = a.g;
  const ArchiveFace& face = a.face;
  double f = a.f;
  int rowCount = static_cast<int>(PeekState.archiveEntries.size());
  // The visible box is inset from the placed rectangle by 1 pixel at the sides and PeekPxF(6)
  // above and below; the replay area in PaintArchiveFace relies on the same inset.
  float x = g.x0 + 1, y = static_cast<float>(PeekState.placeTop) + PeekPxF(6), w = g.width - 2;
  float h = static_cast<float>(PeekState.placeBottom - PeekState.placeTop) - PeekPxF(12);
  FillAndOutlineRoundRect(s, RectF(x, y, w, h), PeekPxF(6), ToArgb(0xFFFFFF, PeekFade(250, f)),
                          ToArgb(0x2C2420, PeekFade(70, f)));
  GpFont* font = UiFonts.Regular11;
  // Lines are kept for the resting face; each step of a fade would keep a set of its own.
  auto line = f >= 1 ? DrawTextExact : DrawTextLine;
  float hy = y + PeekPxF(5);
  FillEllipseArgb(s, RectF(x + PeekPxF(8), hy + (PeekPxF(16) - PeekPxF(14)) / 2, PeekPxF(14), PeekPxF(14)), ToArgb(0xD77800, PeekFade(255, f)));
  line(s, L"i", font, 0xFFFFFF, PeekFade(255, f), RectF(x + PeekPxF(8), hy, PeekPxF(14), PeekPxF(16)), StringAlignmentCenter,
       StringTrimmingNone);
  line(s, ArchiveFaceTitle(Localize), font, 0x1E1E1E, PeekFade(245, f), RectF(x + PeekPxF(28), hy, w - PeekPxF(28) - PeekPxF(120), PeekPxF(16)),
       StringAlignmentNear, StringTrimmingEllipsisCharacter);
  line(s, PeekState.caption, font, 0x828282, PeekFade(220, f), RectF(x + w - PeekPxF(8) - PeekPxF(120), hy, PeekPxF(120), PeekPxF(16)),
       StringAlignmentFar, StringTrimmingEllipsisCharacter);
  std::vector<std::string> keywords;
  SplitKeywords(PeekState.listingFilter, keywords);
  uint32_t accent = CurrentDrawerAccent();
  int listedPainted = 0;
  // A row nested deeper than the box is wide is cut at its edge.
  GdipSetClipRect(s.graphics, x, y, w, h, CombineModeReplace);
  // The pixel clip takes whole numbers, so its edges are rounded outward to keep partly covered
  // border pixels: 49.5 to 307.5 becomes 49 to 308.
  SetPixelClip(s, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), static_cast<int>(std::ceil(x + w)),
               static_cast<int>(std::ceil(y + h)));
  for (int i = 0; i < face.rows && i < rowCount; ++i) {
    const std::wstring& row = PeekState.archiveEntries[i];
    float ry = y + PeekPxF(26) + PeekPxF(20) * i;
    bool folder = !row.empty() && row.back() == L'/';
    // The closing slash must go before the last component is looked up: "a/b/" becomes "a/b" and
    // shows "b", where the untrimmed path would show nothing.
    std::wstring inner = folder ? row.substr(0, row.size() - 1) : row;
    size_t slash = inner.find_last_of(L'/');
    std::wstring shown = slash == std::wstring::npos ? inner : inner.substr(slash + 1);
    float ix = g.x0 + 1 + PeekPxF(10) + PeekPxF(16) * RowLevel(row);
    DrawFileTypeIcon(s, FileTypeIcon(folder, shown), static_cast<int>(ix), static_cast<int>(ry) + PeekPx(2), PeekPx(16));
    uint32_t colour = RowMatchesFilter(keywords, row) ? accent : 0x282828;
    // The right edge is fixed, so deeper rows get less room. With a popup width of 260 and
    // unscaled units, level 0 has 220 pixels, level 13 has 12 and level 14 has -4, which draws no
    // name.
    float nameLeft = ix + PeekPxF(20), nameWidth = x + w - PeekPxF(8) - nameLeft;
    // GDI+ takes a box without width as one without bounds.
    if (nameWidth > 0) {
      line(s, shown, font, colour, PeekFade(240, f), RectF(nameLeft, ry, nameWidth, PeekPxF(20)), StringAlignmentNear,
           StringTrimmingEllipsisCharacter);
    }
    // Rows without the listed flag are painted but not counted, so they don't lower the remainder.
    // With 50 entries and 12 painted rows of which 9 are flagged, the last line says 41.
    if (static_cast<size_t>(i) < PeekState.archiveEntryListed.size() && PeekState.archiveEntryListed[i]) {
      ++listedPainted;
    }
  }
  // Both clips must be lifted here, or the lines below and later drawing on this surface would
  // still be cut to the box.
  GdipResetClip(s.graphics);
  ResetPixelClip(s);
  if (rowCount == 0) {
    DrawTextLine(s, ArchiveEmptyText(Localize), font, 0x828282, PeekFade(200, f), RectF(g.x0 + PeekPxF(11), y + PeekPxF(26), w - PeekPxF(20), PeekPxF(20)),
                 StringAlignmentNear, StringTrimmingEllipsisCharacter);
  }
  int rest = PeekState.archiveEntryCount - listedPainted;
  // The layout decides through moreLine whether the line has a place; the remainder decides
  // whether there is something to say.
  if (face.moreLine && rest > 0) {
    std::wstring more = ArchiveMoreText(rest, Localize);
    DrawTextLine(s, more, font, 0x828282, PeekFade(190, f),
                 RectF(g.x0 + PeekPxF(11), y + PeekPxF(26) + PeekPxF(20) * face.rows, w - PeekPxF(20), PeekPxF(18)), StringAlignmentNear,
                 StringTrimmingEllipsisCharacter);
  }
}

// What the archive face was last drawn from, and its pixels with the pixels that were under them.
struct KeptFace {
  bool valid = false;
  float x0 = 0, width = 0;
  int top = 0, bottom = 0, rows = 0, dpi = 0;
  bool moreLine = false;
  double f = 0;
  // Compared by address alone and not used to draw.
  const void* font = nullptr;
  uint32_t accent = 0;
  std::wstring caption, filter;
  std::vector<std::wstring> entries;
  std::vector<uint8_t> listed;
  int32_t count = 0;
  LayerReplay replay;
  int replays = 0;
};
// One face is kept, so showing another archive replaces it.
KeptFace keptFace;

// Compares the kept inputs with the current ones, cheap fields first, so the entry lists are
// walked only when the rest agrees. It reads placeTop and placeBottom, so PlacePopup must have
// run. While a fade changes f, the face counts as different and is redrawn.
bool SameFace(const KeptFace& k, const ArchiveFaceArgs& a) {
  return k.valid && k.x0 == a.g.x0 && k.width == a.g.width && k.top == PeekState.placeTop && k.bottom == PeekState.placeBottom &&
         k.rows == a.face.rows && k.moreLine == a.face.moreLine && k.f == a.f && k.dpi == PanelMetrics.Dpi &&
         k.font == UiFonts.Regular11 && k.accent == CurrentDrawerAccent() && k.count == PeekState.archiveEntryCount &&
         k.caption == PeekState.caption && k.filter == PeekState.listingFilter && k.entries == PeekState.archiveEntries &&
         k.listed == PeekState.archiveEntryListed;
}

void PaintArchiveFace(DrawSurface& s, const Geometry& g, double f) {
  ArchiveFaceArgs a;
  a.g = g;
  a.face = ArchiveFaceLayout(g.bottomLimit, static_cast<int>(PeekState.archiveEntries.size()), PeekState.archiveEntryCount, PeekPx);
  a.f = f;
  // Must come before SameFace and the drawing, which both read the placed edges. With growth off,
  // the card keeps the height of its first placement.
  PlacePopup(g, a.face.height, false);
  // The face is drawn again only when its inputs or the pixels under it changed: its rows are dozens
  // of text lines, and a copy of the last drawing is the same pixels. The box's anti-aliasing reaches
  // a pixel or two past it.
  int right = static_cast<int>(std::ceil(g.x1)) + 3;
  bool same = SameFace(keptFace, a);
  // The inputs are copied before DrawReplayed runs, so the picture it keeps belongs to the inputs
  // stored beside it.
  if (!same) {
    keptFace.valid = true;
    keptFace.x0 = g.x0;
    keptFace.width = g.width;
    keptFace.top = PeekState.placeTop;
    keptFace.bottom = PeekState.placeBottom;
    keptFace.rows = a.face.rows;
    keptFace.moreLine = a.face.moreLine;
    keptFace.f = f;
    keptFace.dpi = PanelMetrics.Dpi;
    keptFace.font = UiFonts.Regular11;
    keptFace.accent = CurrentDrawerAccent();
    keptFace.count = PeekState.archiveEntryCount;
    keptFace.caption = PeekState.caption;
    keptFace.filter = PeekState.listingFilter;
    keptFace.entries = PeekState.archiveEntries;
    keptFace.listed = PeekState.archiveEntryListed;
  }
  // The area is the inset box with a margin for its soft edges. With a placement from 100 to 400
  // and PeekPx(6) equal to 6, it runs from 103 to 397. A true result is counted as a replay.
  if (DrawReplayed(s, static_cast<int>(g.x0) - 3, PeekState.placeTop + PeekPx(6) - 3, right,
                   PeekState.placeBottom - PeekPx(6) + 3, same, &keptFace.replay, DrawArchiveFace, &a)) {
    ++keptFace.replays;
  }
}

}  // namespace

// The next archive paint then fails SameFace and draws the face anew.
void ForgetKeptPeekFace() { keptFace.valid = false; }
int KeptPeekFaceReplays() { return keptFace.replays; }

// Chooses the painter by kind and gives it the shared geometry. Nothing is painted in the first
// half of the fade or without a folder path.
void PaintPeekPopup(DrawSurface& surface, int W, int H, double f) {
  if (f < 0.5 || PeekFolder.empty()) return;
  // A peek whose row is no longer shown has nothing to sit beside, so painting ends it.
  if (!IsAnchorEntryShown()) {
    ResetPeek();
    return;
  }
  // The folder face appends to the row, icon and name lists, so those of the last frame must be
  // dropped first or they would pile up.
  ClearPeekFrameHits();
  Geometry g = PopupGeometry(W, H);
  switch (PeekState.kind) {
    case kPreviewFolder: PaintFolderFace(surface, g, f); break;
    case kPreviewArchive: PaintArchiveFace(surface, g, f); break;
    case kPreviewImage:
    case kPreviewMedia:
    case kPreviewDocument: {
      // The height is known before PlacePopup is called because the first placement fixes it;
      // returning early leaves the popup unplaced until there is a real height.
      int height = PeekCardFaceHeight(surface, g.width, H);
      if (height <= 0) return;  // a media or document picture that has not arrived
      PlacePopup(g, height, false);
      PaintKeptPeekCard(surface, g.x0, static_cast<float>(PeekState.placeTop), g.width,
                    static_cast<float>(PeekState.placeBottom - PeekState.placeTop), f);
      break;
    }
    default: break;
  }
}
