// The list rows and the empty-state line of the open drawer.
#include <algorithm>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/visible_items.h"
#include "Drawer/search/query_match.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/painter_parts.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_body_model.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

float PxF(const PanelLayout& l, int v) { return static_cast<float>(Px(l.m, v)); }
std::wstring Loc(const wchar_t* text) { return Localize(text); }

bool IsArchiveName(const std::wstring& path) {
  size_t dot = FindExtensionDot(path);
  if (dot == std::wstring::npos) return false;
  std::wstring ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  for (const wchar_t* a : {L"zip", L"rar", L"tar", L"7z", L"iso", L"cab"}) {
    if (ext == a) return true;
  }
  return false;
}

// Works one character at a time with towlower, so the length stays the same; the sets searched
// with its result have to hold lower-cased full paths to match.
std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// The icon drawn at (x, y) in size × size, faded by `drawer` while the drawer moves.
void DrawIcon(DrawSurface& surface, GpImage* icon, float x, float y, float size, double drawer) {
  // An open drawer takes the plain integer draw, which needs no attributes. Below that, the icon
  // goes through a colour matrix, and if the attributes cannot be made it is left out of this
  // frame.
  if (drawer >= 0.999) {
    RecordStatus(surface, GdipDrawImageRectI(surface.graphics, icon, static_cast<INT>(x), static_cast<INT>(y),
                                             static_cast<INT>(size), static_cast<INT>(size)));
    return;
  }
  GpImageAttributes* attributes = nullptr;
  if (GdipCreateImageAttributes(&attributes) != Ok) return;
  ColorMatrix matrix = {};
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
  // The matrix is the identity except for the alpha scale, so colours stay and only opacity
  // follows the drawer: at 0.5 an opaque icon pixel is drawn at about half alpha.
  matrix.m[3][3] = static_cast<REAL>(drawer);
  GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeDefault, TRUE, &matrix, nullptr,
                                    ColorMatrixFlagsDefault);
  UINT w = 0, h = 0;
  GdipGetImageWidth(icon, &w);
  GdipGetImageHeight(icon, &h);
  RecordStatus(surface, GdipDrawImageRectRect(surface.graphics, icon, x, y, size, size, 0, 0, static_cast<REAL>(w),
                                              static_cast<REAL>(h), UnitPixel, attributes, nullptr, nullptr));
  GdipDisposeImageAttributes(attributes);
}

// What one row's pixels depend on: the row is drawn from this alone.
struct RowFace {
  // Anything DrawRow comes to read from outside must get a field here, since equality of all
  // fields is what lets a kept copy be reused; a value left out would leave old pixels on screen.
  // The generation stands beside the icon pointer because an equal address alone does not prove an
  // equal image.
  enum Kind { kEntry, kCaption, kRule } kind = kEntry;
  float x = 0, y = 0, w = 0, h = 0;  // the row's rectangle
  double drawer = 0;
  int dpi = 0;
  uint32_t accent = 0, color = 0;
  bool selected = false, hovered = false, current = false;
  GpImage* icon = nullptr;
  uint64_t icons = 0;  // IconImagesGeneration
  GpFont* caption = nullptr;
  GpFont* name = nullptr;
  std::wstring label;
  bool operator==(const RowFace&) const = default;
};

// Passed as the untyped context of the draw callback; it holds pointers only, so the layout, face
// and frame must outlive the call that draws.
struct RowContext {
  const PanelLayout* l;
  const RowFace* face;
  DrawSurface* frame;  // icons go through the frame's own Graphics: GDI+ scales them otherwise in a part
};

// Captions and rules return early; an entry is built from back to front: highlight, selection bar,
// icon tile, icon, name. Alphas pass through Fade with the drawer value, and the highlights stay
// off until the drawer is past 0.55.
void DrawRow(DrawSurface& surface, const void* context) {
  const PanelLayout& l = *static_cast<const RowContext*>(context)->l;
  const RowFace& f = *static_cast<const RowContext*>(context)->face;
  const double d = f.drawer;
  const uint32_t A = f.accent;
  RectF row(f.x, f.y, f.w, f.h);
  if (f.kind == RowFace::kCaption) {
    DrawTextCached(surface, f.label, f.caption, 0x877D78, Fade(150, d),
                   RectF(row.X + PxF(l, 10), row.Y, row.Width - PxF(l, 20), row.Height), StringAlignmentNear,
                   StringTrimmingEllipsisWord);
    return;
  }
  if (f.kind == RowFace::kRule) {
    GpPen* pen = nullptr;
    if (GdipCreatePen1(ToArgb(0x877D78, Fade(70, d)), 1, UnitPixel, &pen) == Ok) {
      float yMid = row.Y + row.Height / 2;
      GdipDrawLine(surface.graphics, pen, row.X + PxF(l, 10), yMid, row.X + row.Width - PxF(l, 10), yMid);
      GdipDeletePen(pen);
    }
    return;
  }
  if ((f.selected || f.hovered || f.current) && d > 0.55) {
    // The strongest state wins: selected and hovered gives 46, selected or current gives 30 even
    // when a current row is also hovered, and hover alone gives 15.
    int a = f.selected && f.hovered ? 46 : (f.selected || f.current ? 30 : 15);
    FillRoundRect(surface, row, PxF(l, 5), ToArgb(A, Fade(a, d)));
    if (f.selected) {
      FillRoundRect(surface, RectF(row.X + PxF(l, 2), row.Y + PxF(l, 7), PxF(l, 2), row.Height - PxF(l, 14)), 0,
                    ToArgb(A, Fade(230, d)));
    }
  }
  if (f.icon) {
    float iy = row.Y + (row.Height - PxF(l, 20)) / 2;
    if ((f.current || f.hovered) && d > 0.55) {
      // The tile is 28 units wide from 6 and the icon 20 units from 10, which leaves a border of 4
      // units around the icon.
      FillRoundRect(surface, RectF(row.X + PxF(l, 6), iy - PxF(l, 4), PxF(l, 28), PxF(l, 28)), PxF(l, 4),
                    ToArgb(A, Fade(26, d)));
    }
    DrawIcon(*static_cast<const RowContext*>(context)->frame, f.icon, row.X + PxF(l, 10), iy, PxF(l, 20), d);
  }
  DrawTextCached(surface, f.label, f.name, f.color, Fade(255, d),
                 RectF(row.X + PxF(l, 40), row.Y, row.Width - PxF(l, 52), row.Height), StringAlignmentNear,
                 StringTrimmingEllipsisCharacter);
}

// Each place on screen keeps the row last drawn there, copied back while its face and the pixels
// under it are the same: a move of the pointer changes a row or two.
struct KeptRow {
  RowFace face;
  LayerReplay replay;
};
std::vector<KeptRow> keptRows;

// Draws the row of screen place k: through its kept copy at rest, directly while the drawer moves.
void PaintRow(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b, int k, int slotTop, RowFace&& face) {
  RowContext c{&l, &face, &surface};
  // While the drawer moves, the face and the pixels under it change from frame to frame, so a kept
  // copy would seldom match and would only add the cost of saving it.
  if (!KeepBodyBands || b.drawer < 1) {
    DrawRow(surface, &c);
    return;
  }
  if (keptRows.size() <= static_cast<size_t>(k)) keptRows.resize(static_cast<size_t>(k) + 1);
  KeptRow& kept = keptRows[static_cast<size_t>(k)];
  // The comparison has to come before the move. When it fails, the replay draws the row anew and
  // saves it; when it holds, the replay still checks the pixels underneath before copying.
  bool same = kept.face == face;
  if (!same) kept.face = std::move(face);
  // The context pointed at the argument, which may just have been moved from, so it is turned to
  // the kept face before drawing.
  c.face = &kept.face;
  DrawReplayedPart(surface, 0, slotTop, static_cast<int>(b.right), slotTop + l.m.RowHeight, same, &kept.replay, DrawRow,
                   &c);
}

}  // namespace

void ClearKeptRows() {
  // clear alone would keep the vector's capacity; shrink_to_fit asks for that memory back too. The
  // next PaintRow at rest grows the list again.
  keptRows.clear();
  keptRows.shrink_to_fit();
}

// Collects the search state into one input and leaves the choice of line to EmptyStateText. A
// SearchMode of 2 sets both contentSearch and searchMode, while 1 sets only the latter.
std::wstring ListEmptyText(bool browseMode) {
  EmptyStateInput in;
  in.browseMode = browseMode;
  in.queryEmpty = QueryText.empty();
  in.quickFilterSet = QuickFilter != 0;
  in.contentSearch = SearchMode == 2;
  in.contentDone = ContentProgress.done;
  in.parsed = ContentProgress.parsed;
  in.total = ContentProgress.total;
  in.searchMode = SearchMode != 0;
  in.patternTooLarge = QueryRefusesPattern(QueryText);
  return EmptyStateText(in, Loc);
}

// Paints the visible rows and, in the same pass, records each entry's name span and tip flag under
// its list index r. Kept rows go by screen place k instead, so scrolling changes which face a
// place holds.
void PaintListRows(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  const DrawerTab& tab = DrawerTabs[l.currentTab];
  double d = b.drawer;
  const uint32_t A = b.accent;
  int top = static_cast<int>(b.top), height = static_cast<int>(b.h);
  float listTop = static_cast<float>(ListTopOffset(l, top));
  int count = static_cast<int>(l.browseMode ? DisplayRows.size() : ViewIndex.size());
  int fit = VisibleRowCount(l, top, height);
  // A new row count drops all the old spans and flags, as they belonged to other rows. With the
  // same count they stay, and painting overwrites those of the entries it draws.
  if (static_cast<size_t>(count) != RowNameSpans.begin.size()) {
    RowNameSpans.begin.assign(static_cast<size_t>(count), 0);
    RowNameSpans.end.assign(static_cast<size_t>(count), 0);
    RowTipFlags.assign(static_cast<size_t>(count), 0);
  }
  RowTipFlags.resize(static_cast<size_t>(count), 0);
  // Keeps the last page full: with 30 rows and room for 12, ScrollRow can reach 18; with 5 rows it
  // returns to 0. This comes before the loop, which starts its indexes there.
  ScrollRow = std::clamp(ScrollRow, 0, std::max(0, count - fit));
  // A lower list has fewer places, so the kept rows beyond the last one are freed.
  if (keptRows.size() > static_cast<size_t>(std::max(fit, 0))) keptRows.resize(static_cast<size_t>(std::max(fit, 0)));
  if (count < 1) {
    DrawTextCached(surface, ListEmptyText(l.browseMode), UiFonts.Regular11, 0x877D78, Fade(205, d),
                 RectF(PxF(l, 16) - b.s, listTop + PxF(l, 4), b.right + b.s - PxF(l, 32), PxF(l, 32)),
                 StringAlignmentNear, StringTrimmingEllipsisWord);
    return;
  }
  bool peekOpen = !PeekFolder.empty();
  const uint64_t icons = IconImagesGeneration();
  for (int k = 0; k < fit; ++k) {
    int r = ScrollRow + k;
    if (r >= count) break;
    // b.s moves the left edge and is added back to the width, so the right edge stays put while
    // the row slides. The 2 pixels above and 4 off the height leave a gap of 2 on both sides
    // within the slot.
    RectF row(PxF(l, 8) - b.s, listTop + k * l.m.RowHeight + 2, b.right + b.s - PxF(l, 16), l.m.RowHeight - 4.0f);
    if (fit < count) row.Width -= PxF(l, 6);
    // The row's texts are read where they live; only a display name made here is held.
    const std::wstring* pathText = nullptr;
    const std::wstring* labelText = nullptr;
    // Declared outside the branches because labelText may point at it until the end of this pass.
    std::wstring madeLabel;
    bool selected = false;
    if (!l.browseMode) {
      int32_t index = ViewIndex[r];
      // An index that no longer fits the tab's items leaves its place blank instead of reading
      // past the end.
      if (index < 0 || static_cast<size_t>(index) >= tab.items.size()) continue;
      pathText = &tab.items[index].path;
      labelText = &tab.items[index].name;
    } else {
      pathText = &DisplayRows[r];
      if (SearchMode != 0 && static_cast<size_t>(r) < RowLabels.size()) {
        labelText = &RowLabels[r];
      } else {
        madeLabel = LocationDisplayName(*pathText);
        labelText = &madeLabel;
      }
      // RowSelected may be shorter than the list; rows beyond its end count as not selected.
      selected = static_cast<size_t>(r) < RowSelected.size() && RowSelected[r];
    }
    const std::wstring& path = *pathText;
    const std::wstring& label = *labelText;
    RowFace face;
    face.x = row.X;
    face.y = row.Y;
    face.w = row.Width;
    face.h = row.Height;
    face.drawer = d;
    face.dpi = l.m.Dpi;
    face.accent = A;
    face.caption = UiFonts.Regular11;
    face.name = UiFonts.Regular14;
    face.label = label;
    int slotTop = static_cast<int>(listTop) + k * l.m.RowHeight;
    if (path == L"::QuickAccess" || path == L"::SectionRule") {
      face.kind = path == L"::QuickAccess" ? RowFace::kCaption : RowFace::kRule;
      // A rule shows no text, so its face does not depend on one.
      if (face.kind == RowFace::kRule) face.label.clear();
      PaintRow(surface, l, b, k, slotTop, std::move(face));
      RowTipFlags[r] = 0;
      continue;
    }
    face.current = r == CurrentRow;
    // The row whose folder is being peeked into stays highlighted even when the pointer is
    // elsewhere.
    face.hovered = r == HoverState.hoveredRow || (peekOpen && r == PeekState.index);
    face.selected = selected;
    face.icon = GetFileIconImage(path);
    // A row without an icon keeps 0, so newly loaded icons elsewhere do not force it to be
    // redrawn.
    face.icons = face.icon ? icons : 0;
    face.color = 0x26201E;
    // Selection and hover colours come before the mark for an archive with hits, so that mark
    // shows only on rows in neither state.
    if (selected) {
      face.color = BlendColor(A, 0, 26);
    } else if (face.hovered) {
      face.color = BlendColor(A, 0, 38);
    } else if (SearchMode != 0 && IsArchiveName(path)) {
      const std::unordered_set<std::wstring>& hits = SearchMode == 2 ? BodyHitSet : ArchiveHitSet;
      if (hits.count(Lower(path))) face.color = CurrentDrawerAccent();
    }
    PaintRow(surface, l, b, k, slotTop, std::move(face));
    // The face was moved away above, so the rest works from row and label, which are still intact.
    RectF name(row.X + PxF(l, 40), row.Y, row.Width - PxF(l, 52), row.Height);
    float m = MeasureTextWidth(surface, label, UiFonts.Regular14);
    uint8_t tip = 0;
    // A tip is due when the name does not fit. If Px leaves values as they are, a row 300 wide
    // gives the name 248: a text of 246 fits, one of 247 is cut. Names that fit get a tip in mode
    // 2, and in mode 1 when the label differs from the path.
    if (m + 2 > name.Width) {
      tip = 1;
    } else if (SearchMode == 2) {
      tip = 1;
    } else if (SearchMode == 1) {
      tip = label != path ? 1 : 0;
    }
    RowTipFlags[r] = tip;
    RowNameSpans.begin[r] = static_cast<int32_t>(name.X);
    // The span ends with the text, not the row, and is capped at the name's area when the text is
    // cut.
    RowNameSpans.end[r] = static_cast<int32_t>(std::min(name.X + m + 2, name.X + name.Width));
  }
}
