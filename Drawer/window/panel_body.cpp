/*
 * Paints the drawer's body from back to front: shell, header rows, chips, list, notice, history
 * dropdown and, last, the peek popup. PaintDrawerBody fills one BodyFrame with the slide, fade and
 * accent that the other painters draw with. The header is laid out from the right edge inwards, so
 * the title gets what the pill and chip leave. Painting also writes shared state: CaretRect,
 * TitleRect, QuickViewRect and HistoryDropdownRects record where things were drawn, and the query
 * and rename carets are clamped and measured on the way.
 */
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_notice.h"

#include <algorithm>
#include <cmath>

#include "Drawer/core/browse.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/window/category_glyphs.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/painter_parts.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_body_model.h"
#include "Drawer/window/panel_painter.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/text_edit.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

float PxF(const PanelLayout& l, int v) { return static_cast<float>(Px(l.m, v)); }
std::wstring Loc(const wchar_t* text) { return Localize(text); }

// Draws one line, one device pixel wide at any DPI. A failed pen creation skips the drawing, and
// either failure reaches the surface through RecordStatus.
void Line(DrawSurface& surface, uint32_t argb, float x1, float y1, float x2, float y2) {
  GpPen* pen = nullptr;
  GpStatus status = GdipCreatePen1(argb, 1, UnitPixel, &pen);
  if (status == Ok) status = GdipDrawLine(surface.graphics, pen, x1, y1, x2, y2);
  RecordStatus(surface, status);
  if (pen) GdipDeletePen(pen);
}

RectF ToRectF(const LayoutRect& r) {
  return RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.right - r.left),
               static_cast<REAL>(r.bottom - r.top));
}

// Decides whether the search box is painted open. Leftover query text or an open history keeps it
// open even without focus.
bool TextEntryActive() { return SearchMode != 0 || SearchFocus || !QueryText.empty() || HistoryDropdownOpen; }

float MeasureRegular11(DrawSurface& surface, const std::wstring& text) {
  return MeasureTextWidth(surface, text, UiFonts.Regular11);
}

// One corner spot with three faces: a folder on a plain tab, a magnifier while browsing, and a
// page that toggles content search once a search has a scope. A search without a scope leaves the
// corner empty. Hover uses the same hit tests as the hint text where both know the button, so
// highlight and hint agree.
void PaintCornerButton(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  LayoutRect r = CornerButtonRect(l);
  float cx = (r.left + r.right) / 2.0f, cy = (r.top + r.bottom) / 2.0f;
  int px = HoverState.lastX, py = HoverState.lastY;
  double d = b.drawer;
  bool browse = l.browseMode;
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  if (!browse && SearchMode == 0) {
    bool hot = IsPointOnOpenFolderButton(l, px, py);
    float L = cx - PxF(l, 11) / 2, T = cy - PxF(l, 4), w = PxF(l, 11), h = PxF(l, 8);
    // The folder outline: a tab over the left 38 percent, a 45 degree step down by 0.28 of the
    // height, then the body.
    PointF pts[] = {{L, T}, {L + 0.38f * w, T}, {L + 0.38f * w + 0.28f * h, T + 0.28f * h}, {L + w, T + 0.28f * h},
                    {L + w, T + h}, {L, T + h}};
    GdipAddPathPolygon(path, pts, 6);
    DrawPathArgb(surface, path, ToArgb(0, Fade(hot ? 150 : 95, d)), 1);
  } else if (browse && SearchMode == 0) {
    bool hot = IsPointOnFullDiskSearchButton(l, px, py);
    uint32_t argb = ToArgb(0, Fade(hot ? 150 : 95, d));
    float rr = PxF(l, 5);
    GdipAddPathEllipse(path, cx - rr, cy - 1 - rr, 2 * rr, 2 * rr);
    DrawPathArgb(surface, path, argb, 1);
    Line(surface, argb, cx + PxF(l, 7) / 2, cy + PxF(l, 5) / 2, cx + PxF(l, 8), cy + PxF(l, 7));
  } else if (SearchMode != 0 && !SearchScope.empty()) {
    bool hot = IsPointOnContentSearchToggle(l, px, py);
    bool content = SearchMode == 2;
    if (content || hot) FillRoundRect(surface, ToRectF(r), PxF(l, 4), ToArgb(b.accent, Fade(content ? 42 : 20, d)));
    uint32_t argb = content ? ToArgb(b.accent, Fade(225, d)) : ToArgb(0, Fade(hot ? 150 : 95, d));
    float w = PxF(l, 9), h = PxF(l, 12), L = cx - w / 2, T = cy - h / 2;
    GdipAddPathRectangle(path, L, T, w, h);
    DrawPathArgb(surface, path, argb, 1);
    for (int k = 0; k < 3; ++k) {
      // Text lines at 28, 50 and 72 percent of the page's height; the last one is shorter, like
      // the end of a paragraph.
      float y = T + (0.28f + 0.22f * k) * h;
      Line(surface, argb, L + 0.18f * w, y, L + (k < 2 ? 0.82f : 0.58f) * w, y);
    }
  }
  GdipDeletePath(path);
}

// Paints the box open, with text, selection, caret and progress, or closed with little more than
// its icon. The icon comes last in both cases, so the box fill cannot cover it.
void PaintSearchBox(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  double d = b.drawer;
  LayoutRect boxRect = SearchBoxRect(l);
  RectF box = ToRectF(boxRect);
  int px = HoverState.lastX, py = HoverState.lastY;
  if (TextEntryActive()) {
    bool pointerIn = boxRect.Contains(px, py);
    FillRoundRect(surface, box, PxF(l, 5), ToArgb(0xFFFFFF, Fade(SearchFocus ? 240 : (pointerIn ? 205 : 170), d)));
    StrokeRoundRect(surface, box, PxF(l, 5), SearchFocus ? ToArgb(b.accent, Fade(150, d)) : ToArgb(0, Fade(30, d)), 1);
    // Leaves 19 scaled pixels on the left for the icon and 7 on the right.
    RectF text(box.X + PxF(l, 19), box.Y, box.Width - PxF(l, 26), box.Height);
    float caretX = text.X;
    if (QueryText.empty()) {
      PlaceholderInput in;
      in.searchMode = SearchMode;
      in.indexRunning = IndexRunning.load();
      in.indexTotal = IndexProgress.total;
      in.contentRunning = ContentProgress.active && !ContentProgress.done;
      in.parsed = ContentProgress.parsed;
      in.total = ContentProgress.total;
      in.failures = ContentProgress.failures;
      DrawTextCached(surface, SearchPlaceholderText(in, Loc), UiFonts.Regular11, 0x877D78, Fade(120, d), text,
                   StringAlignmentNear, StringTrimmingEllipsisWord);
      // LayoutSearchCaret does not run for an empty query, so the table is reset here to its
      // single position; otherwise it would still describe the previous text.
      QueryCaretX.assign(1, text.X);
      QueryFirstVisible = 0;
    } else {
      int32_t shownEnd = 0;
      // Must come before the selection: it clamps QueryCaret and fills the table that the
      // selection indexes.
      LayoutSearchCaret(surface, text, &caretX, &shownEnd);
      int32_t n = static_cast<int32_t>(QueryText.size());
      // A negative anchor means no selection, and one equal to the caret selects nothing. The
      // anchor is not clamped like the caret, so its range and the table's size are checked before
      // either is used as an index.
      if (QueryAnchor >= 0 && QueryAnchor != QueryCaret && QueryAnchor <= n &&
          QueryCaretX.size() == static_cast<size_t>(n) + 1) {
        // Starts the highlight at the first visible character when the selection begins further
        // left: anchor 2, caret 9 and first visible 5 highlight 5 to 9. The right end stops at the
        // text's edge.
        int32_t lo = std::max(std::min(QueryAnchor, QueryCaret), QueryFirstVisible);
        int32_t hi = std::max(QueryAnchor, QueryCaret);
        float x1 = QueryCaretX[lo], x2 = std::min(QueryCaretX[hi] + 1, text.X + text.Width);
        if (x2 > x1) {
          GpSolidFill* brush = nullptr;
          if (GdipCreateSolidFill(ToArgb(b.accent, Fade(70, d)), &brush) == Ok) {
            GdipFillRectangle(surface.graphics, brush, x1, box.Y + 3, x2 - x1, box.Height - 6);
            GdipDeleteBrush(brush);
          }
        }
      }
      // Passes only the part that fits from the first visible character, so the drawn text lines
      // up with QueryCaretX. The max keeps a negative length from turning into a huge unsigned
      // count.
      DrawTextCached(surface,
                     QueryText.substr(static_cast<size_t>(QueryFirstVisible),
                                      static_cast<size_t>(std::max(0, shownEnd - QueryFirstVisible))),
                     UiFonts.Regular11, 0x26201E, Fade(230, d), text, StringAlignmentNear,
                     StringTrimmingEllipsisCharacter);
    }
    if (SearchFocus) {
      GpSolidFill* brush = nullptr;
      if (GdipCreateSolidFill(ToArgb(b.accent, Fade(235, d)), &brush) == Ok) {
        GdipFillRectangle(surface.graphics, brush, caretX, box.Y + 3, 1, box.Height - 6);
        GdipDeleteBrush(brush);
      }
      // Records where the caret was painted, one pixel wide. PaintDrawerBody empties it before
      // each paint, so it stays empty when no field draws a caret.
      CaretRect = {static_cast<int>(caretX), static_cast<int>(box.Y + 3), static_cast<int>(caretX) + 1,
                   static_cast<int>(box.Y + box.Height - 3)};
    }
    DrawProgressStrip(surface, box, d);
  } else {
    if (d > 0.5 && SearchBoxIconRect(l).Contains(px, py)) {
      FillRoundRect(surface, box, PxF(l, 5), ToArgb(b.accent, Fade(24, d)));
    }
    if (CurrentDropCopy().running) {  // a drop being copied: under the row, left of the closed box
      LayoutRect row = SubHeaderRowRect(l);
      // Ends the strip short of the closed box, so the count text does not run under the icon.
      row.right = boxRect.left - Px(l.m, 4);
      DrawProgressStrip(surface, ToRectF(row), d);
    }
  }

  // The search icon: a funnel in Filter mode, a magnifier in the search modes.
  LayoutRect ir = SearchBoxIconRect(l);
  float w = static_cast<float>(ir.right - ir.left), h = static_cast<float>(ir.bottom - ir.top);
  float cx = (ir.left + ir.right) / 2.0f, cy = (ir.top + ir.bottom) / 2.0f, T = static_cast<float>(ir.top);
  // Unlike TextEntryActive this leaves out focus: a focused but empty filter box opens without
  // colouring its icon.
  bool active = SearchMode != 0 || !QueryText.empty() || HistoryDropdownOpen;
  bool hot = ir.Contains(px, py);
  uint32_t argb = active ? ToArgb(b.accent, Fade(225, d)) : ToArgb(0, Fade(hot ? 150 : 95, d));
  if (SearchMode == 0) {
    // The rim lies at 18 percent of the height, the sides slope in to the neck at 52 percent, and
    // the neck runs down to 86 percent.
    Line(surface, argb, cx - 0.42f * w, T + 0.18f * h, cx + 0.42f * w, T + 0.18f * h);
    Line(surface, argb, cx - 0.42f * w, T + 0.18f * h, cx - 0.06f * w, T + 0.52f * h);
    Line(surface, argb, cx + 0.42f * w, T + 0.18f * h, cx + 0.06f * w, T + 0.52f * h);
    Line(surface, argb, cx - 0.06f * w, T + 0.52f * h, cx - 0.06f * w, T + 0.86f * h);
    Line(surface, argb, cx + 0.06f * w, T + 0.52f * h, cx + 0.06f * w, T + 0.86f * h);
  } else {
    float r = 0.34f * w;
    GpPath* path = nullptr;
    if (GdipCreatePath(FillModeAlternate, &path) == Ok) {
      GdipAddPathEllipse(path, cx - r, cy - 1 - r, 2 * r, 2 * r);
      DrawPathArgb(surface, path, argb, 1);
      GdipDeletePath(path);
    }
    // The cosine of 45 degrees: the handle follows the diagonal from 0.7 to 1.6 radii away from
    // the lens centre.
    const float k = 0.7071f;
    Line(surface, argb, cx + 0.7f * r * k, cy - 1 + 0.7f * r * k, cx + 1.6f * r * k, cy - 1 + 1.6f * r * k);
  }
}

// The recent queries under the focused, empty search box, over the list's rows.
void PaintHistoryDropdown(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  // Cleared before the checks, so a hidden dropdown leaves no rectangles. Rectangle i belongs to
  // QueryHistory[i]; at most six are shown, 22 scaled pixels high at a pitch of 24.
  HistoryDropdownRects.clear();
  if (!SearchFocus || !HistoryDropdownOpen || !QueryText.empty() || QueryHistory.empty()) return;
  double d = b.drawer;
  RectF box = ToRectF(SearchBoxRect(l));
  float y = box.Y + box.Height + PxF(l, 4);
  size_t count = std::min<size_t>(QueryHistory.size(), 6);
  for (size_t i = 0; i < count; ++i, y += PxF(l, 24)) {
    RectF item(box.X, y, box.Width, PxF(l, 22));
    FillRoundRect(surface, item, PxF(l, 4), ToArgb(0xFFFFFF, Fade(235, d)));
    StrokeRoundRect(surface, item, PxF(l, 4), ToArgb(0, Fade(30, d)), 1);
    DrawTextCached(surface, QueryHistory[i], UiFonts.Regular11, 0x26201E, Fade(220, d),
                   RectF(item.X + PxF(l, 8), y, item.Width - PxF(l, 16), item.Height), StringAlignmentNear,
                   StringTrimmingEllipsisCharacter);
    HistoryDropdownRects.push_back({static_cast<int>(item.X), static_cast<int>(y), static_cast<int>(item.X + item.Width),
                                    static_cast<int>(y + item.Height)});
  }
}

}  // namespace

// Draws nothing when the path cannot be created. The rename field also passes a radius of 0, for
// its selection bar and one-pixel caret.
void FillRoundRect(DrawSurface& surface, const RectF& r, float radius, uint32_t argb) {
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  RecordStatus(surface, AddArcRoundRect(path, r, radius));
  FillPathArgb(surface, path, argb);
  GdipDeletePath(path);
}

void StrokeRoundRect(DrawSurface& surface, const RectF& r, float radius, uint32_t argb, float width) {
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  RecordStatus(surface, AddArcRoundRect(path, r, radius));
  DrawPathArgb(surface, path, argb, width);
  GdipDeletePath(path);
}

// Collects the counts and leaves the wording and width to BuildCountPill, which gets a measuring
// function bound to this surface. l.currentTab must be a valid index even in browse mode, because
// the tab's items are counted either way. Virtual rows are counted only in the This PC listing.
CountPill HeaderCountPill(DrawSurface& surface, const PanelLayout& l) {
  CountPillInput pin;
  pin.browseMode = l.browseMode;
  pin.shownRows = static_cast<int64_t>(ViewIndex.size());
  pin.tabItems = static_cast<int64_t>(DrawerTabs[l.currentTab].items.size());
  pin.quickFilterSet = QuickFilter != 0;
  pin.displayRows = static_cast<int64_t>(DisplayRows.size());
  if (BrowsePath == L"::ThisPC") {
    for (const std::wstring& row : DisplayRows) pin.virtualRows += IsVirtualLocation(row) ? 1 : 0;
  }
  pin.searchMode = SearchMode != 0;
  pin.rowsTotal = RowsTotal;
  return BuildCountPill(pin, l.m, [&](const std::wstring& t) { return MeasureRegular11(surface, t); });
}

// Places the pill first, then a quick view or folder chip to its left, and gives the title the
// rest. Each chip that is drawn pulls titleRight in, so the title, TitleRect and the rename field
// are computed only after the chips.
void PaintBodyHeader(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  const DrawerTab& tab = DrawerTabs[l.currentTab];
  double d = b.drawer;
  const uint32_t A = b.accent;
  float cy = b.top + l.m.HeaderHeight / 2.0f;
  float x0 = PxF(l, 32) - b.s;
  GpSolidFill* dot = nullptr;
  if (GdipCreateSolidFill(ToArgb(A, Fade(255, d)), &dot) == Ok) {
    float dd = PxF(l, 7);
    GdipFillEllipse(surface.graphics, dot, PxF(l, 18) - b.s, cy - dd / 2, dd, dd);
    GdipDeleteBrush(dot);
  }

  CountPill pill = HeaderCountPill(surface, l);
  RectF pillRect(b.right - PxF(l, 18) - pill.width, cy - PxF(l, 9), pill.width, PxF(l, 18));
  FillRoundRect(surface, pillRect, PxF(l, 9), ToArgb(A, Fade(34, d)));
  DrawTextCached(surface, pill.text, UiFonts.Regular11, BlendColor(A, 0, 30), Fade(255, d), pillRect,
               StringAlignmentCenter, StringTrimmingEllipsisWord);

  std::wstring folderLabel;
  if (!l.browseMode) folderLabel = DrawerRoot.empty() ? Loc(L"我的桌面") : DrawerRoot;
  // The slide cancels out, as x0 already contains -b.s: with right = 300 and a pill of 40 at 96
  // DPI the title ends at 230, 12 pixels before the pill, at any stage of the reveal.
  float titleRight = x0 + (b.right + b.s) - PxF(l, 32) - pill.width - PxF(l, 30);
  // Emptied on every paint, so the rectangle of a chip that is no longer drawn does not survive.
  QuickViewRect = LayoutRect();
  if (!l.browseMode && SearchMode == 0 && !LastFolder.empty() && l.m.SubHeaderHeight > 0) {
    std::wstring text = Loc(L"快视图 · ") + LocationDisplayName(LastFolder);
    // Keeps 96 scaled pixels for the title. With the pill at x = 242, x0 = 32 and 96 DPI, the chip
    // may take 106. Under 40 it is left out, and the folder chip does not replace it, since that
    // belongs to the other branch.
    float room = pillRect.X - PxF(l, 8) - x0 - PxF(l, 96);
    float width = std::min({MeasureRegular11(surface, text) + PxF(l, 16), PxF(l, 118), room});
    if (width >= PxF(l, 40)) {
      RectF qv(pillRect.X - PxF(l, 8) - width, cy - PxF(l, 9), width, PxF(l, 18));
      bool hot = qv.Contains(static_cast<REAL>(HoverState.lastX), static_cast<REAL>(HoverState.lastY)) != 0;
      FillRoundRect(surface, qv, PxF(l, 9), ToArgb(A, Fade(hot ? 55 : 30, d)));
      DrawTextCached(surface, text, UiFonts.Regular11, BlendColor(A, 0, 25), Fade(255, d),
                   RectF(qv.X + PxF(l, 8), qv.Y, qv.Width - PxF(l, 16), qv.Height), StringAlignmentNear,
                   StringTrimmingEllipsisPath);
      QuickViewRect = {static_cast<int>(qv.X), static_cast<int>(qv.Y), static_cast<int>(qv.X + qv.Width),
                       static_cast<int>(qv.Y + qv.Height)};
      titleRight = qv.X - PxF(l, 8);
    }
  } else if (!folderLabel.empty()) {
    float f = static_cast<float>(l.m.Dpi) / 96.0f;
    float room = pillRect.X - 8 * f - x0 - 96 * f - 8 * f;
    if (room >= 30 * f) {
      // Text width plus padding is held between 30 and 118 scaled pixels, then cut to the room: a
      // 200 pixel label with 98 of room gives 216, 118 and finally 98. The check above ensures
      // that the room is at least 30.
      float width = std::min(std::max(std::min(MeasureRegular11(surface, folderLabel) + 16 * f, 118 * f), 30 * f), room);
      RectF chip(pillRect.X - 8 * f - width, cy - PxF(l, 9), width, PxF(l, 18));
      FillRoundRect(surface, chip, PxF(l, 4), ToArgb(A, Fade(30, d)));
      DrawTextCached(surface, folderLabel, UiFonts.Regular11, BlendColor(A, 0, 30), Fade(255, d),
                   RectF(chip.X + PxF(l, 6), chip.Y, chip.Width - PxF(l, 12), chip.Height), StringAlignmentNear,
                   StringTrimmingEllipsisPath);
      titleRight = chip.X - PxF(l, 8);
    }
  }
  RectF title(x0, b.top, std::max(0.0f, titleRight - x0), static_cast<float>(l.m.HeaderHeight));
  TitleRect = {static_cast<int>(x0) - Px(l.m, 4), static_cast<int>(b.top) + Px(l.m, 3), static_cast<int>(titleRight),
               static_cast<int>(b.top) + l.m.HeaderHeight - Px(l.m, 3)};
  // The rename field replaces the title. Its fill covers the accent dot drawn earlier, so the dot
  // is drawn a second time on top.
  if (!l.browseMode && RenameMode) {
    float boxLeft = PxF(l, 12) - b.s;
    RectF field(boxLeft, b.top + PxF(l, 5), titleRight + PxF(l, 7) - boxLeft, l.m.HeaderHeight - PxF(l, 10));
    FillRoundRect(surface, field, PxF(l, 5), ToArgb(0xFFFFFF, Fade(232, d)));
    StrokeRoundRect(surface, field, PxF(l, 5), ToArgb(A, Fade(165, d)), 1);
    if (GdipCreateSolidFill(ToArgb(A, Fade(255, d)), &dot) == Ok) {
      float dd = PxF(l, 7);
      GdipFillEllipse(surface.graphics, dot, PxF(l, 18) - b.s, cy - dd / 2, dd, dd);
      GdipDeleteBrush(dot);
    }
    int32_t n = static_cast<int32_t>(RenameText.size());
    // The text may have changed since the last paint, so both positions are brought back into
    // range before they index the table. An anchor of -1 stands for no selection and must survive
    // the clamp.
    RenameCaret = std::clamp(RenameCaret, 0, n);
    RenameAnchor = std::clamp(RenameAnchor, -1, n);
    MeasureCaretPositions(surface, RenameText, UiFonts.Bold14, RenameCaretX);
    // A name wider than the field scrolls to keep the caret in view, as the search box does.
    FieldSpan span = ScrollFieldToCaret(RenameCaretX, RenameText, RenameCaret,
                                        FieldTextRoom(title.Width, RenameCaretX[0]), PxF(l, 8));
    // Turns measured positions into frame positions in place: if the first visible character
    // measures 40 and title.X is 32, every entry moves by -8. That is why the table must be
    // measured anew on each paint. Entries scrolled out on the left end up before title.X, so the
    // selection below is cut to the title's edges.
    float shift = title.X - RenameCaretX[static_cast<size_t>(span.first)];
    for (float& x : RenameCaretX) x += shift;
    if (RenameAnchor >= 0 && RenameAnchor != RenameCaret) {
      float x1 = std::max(RenameCaretX[std::min(RenameAnchor, RenameCaret)], title.X);
      float x2 = std::min(RenameCaretX[std::max(RenameAnchor, RenameCaret)], title.X + title.Width);
      if (x2 > x1) FillRoundRect(surface, RectF(x1, cy - PxF(l, 9), x2 - x1, PxF(l, 18)), 0, ToArgb(A, Fade(70, d)));
    }
    DrawTextCached(surface, RenameText.substr(static_cast<size_t>(span.first), static_cast<size_t>(span.end - span.first)),
                   UiFonts.Bold14, BlendColor(A, 0, 8), Fade(255, d), title, StringAlignmentNear,
                   StringTrimmingEllipsisWord);
    float cx = std::min(RenameCaretX[RenameCaret] + 1, field.X + field.Width - PxF(l, 2));
    FillRoundRect(surface, RectF(cx, cy - PxF(l, 9), 1, PxF(l, 18)), 0, ToArgb(A, Fade(255, d)));
    CaretRect = {static_cast<int>(cx), static_cast<int>(cy - PxF(l, 9)), static_cast<int>(cx) + 1,
                 static_cast<int>(cy + PxF(l, 9))};
  } else if (!l.browseMode) {
    DrawTextCached(surface, tab.name, UiFonts.Bold14, BlendColor(A, 0, 28), Fade(255, d), title, StringAlignmentNear,
                 StringTrimmingEllipsisWord);
  } else if (SearchMode == 0) {
    PaintBrowseBreadcrumb(surface, title, Fade(255, d), A);
  } else {
    std::wstring text = SearchMode == 2 ? LocationDisplayName(SearchScope) : Loc(L"全盘搜索");
    DrawTextCached(surface, text, UiFonts.Bold14, BlendColor(A, 0, 28), Fade(255, d), title, StringAlignmentNear,
                 StringTrimmingEllipsisWord);
  }
  // Only the breadcrumb branch refills these hits; in the other cases an earlier paint's pill
  // would stay clickable.
  if (!l.browseMode || SearchMode != 0) BreadcrumbHits.clear();
  Line(surface, ToArgb(0, Fade(14, d)), PxF(l, 16) - b.s, b.top + l.m.HeaderHeight, b.right - PxF(l, 16),
       b.top + l.m.HeaderHeight);
}

// The corner button and search box are painted in every mode. The rest of the row is used only
// outside a search, by the browse toolbar with its path or by quick view's folder chip.
void PaintSubHeader(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  double d = b.drawer;
  const uint32_t A = b.accent;
  PaintCornerButton(surface, l, b);
  PaintSearchBox(surface, l, b);
  if (SearchMode != 0 || (!l.browseMode && !l.quickView)) return;
  float y = b.top + l.m.HeaderHeight + PxF(l, 4), height = l.m.SubHeaderHeight - PxF(l, 8);
  float x0 = PxF(l, 16) - b.s;
  LayoutRect box = SearchBoxRect(l);
  if (l.browseMode) {
    int hover = BrowseToolbarButtonAtPoint(l, HoverState.lastX, HoverState.lastY);
    // The codes are what BrowseToolbarButtonAtPoint returns for the buttons from left to right, so
    // this array and the labels must stay in the same order. A null label selects the drawn glyph
    // instead of text. Code 3 is the path area, highlighted separately below.
    static const int kCodes[3] = {4, 2, 1};
    static const wchar_t* const kLabels[3] = {nullptr, L"\u2191", L"\u2190"};
    for (int k = 0; k < 3; ++k) {
      RectF r(x0 + PxF(l, 24) * k, y, PxF(l, 22), height);
      bool hot = hover == kCodes[k];
      FillRoundRect(surface, r, PxF(l, 4), ToArgb(A, Fade(hot ? 44 : 16, d)));
      uint32_t ink = BlendColor(A, 0, hot ? 8 : 30);
      if (!kLabels[k]) {
        DrawBoltGlyph(surface, r, ink, Fade(255, d));  // This PC
      } else {
        DrawTextCached(surface, kLabels[k], UiFonts.Regular14, ink, Fade(255, d), r, StringAlignmentCenter,
                       StringTrimmingEllipsisWord);
      }
    }
    if (hover == 3) {
      FillRoundRect(surface, RectF(x0 + PxF(l, 70), y, box.left - PxF(l, 3) - (x0 + PxF(l, 70)), height), PxF(l, 5),
                    ToArgb(A, Fade(28, d)));
    }
    // The third button ends at 2 * 24 + 22 = 70 scaled pixels, so the path starts 4 further on.
    // The max keeps the width from going negative when the search box reaches far to the left.
    float pathLeft = x0 + PxF(l, 74), pathRight = std::max(pathLeft, box.left - PxF(l, 4));
    if (BrowseListingCut) {
      // A cut listing says so at the row's end; the path gives way.
      std::wstring cut = FormatNumbers(Loc(L"仅显示前 %d 项"), static_cast<int64_t>(kListingMax));
      // The note takes at most the whole path area; the path then ends 8 scaled pixels before it,
      // or gets no width at all.
      float w = std::min(MeasureRegular11(surface, cut) + PxF(l, 2), pathRight - pathLeft);
      DrawTextCached(surface, cut, UiFonts.Regular11, 0x877D78, Fade(225, d), RectF(pathRight - w, y, w, height),
                     StringAlignmentNear, StringTrimmingEllipsisWord);
      pathRight = std::max(pathLeft, pathRight - w - PxF(l, 8));
    }
    std::wstring text = BrowsePath == L"::ThisPC" ? Loc(L"此电脑") : BrowsePath;
    DrawTextCached(surface, text, UiFonts.Regular11, 0x877D78, Fade(225, d),
                 RectF(pathLeft, y, pathRight - pathLeft, height), StringAlignmentNear, StringTrimmingEllipsisPath);
    FacetChips.clear();
    return;
  }
  // Quick view: the folder chip sits in this row.
  std::wstring label = DrawerRoot.empty() ? Loc(L"我的桌面") : DrawerRoot;
  // Stops the chip 6 scaled pixels short of the search box, which is wider when open. With less
  // than 30 left the chip is dropped.
  float width = std::min(MeasureRegular11(surface, label) + PxF(l, 16), box.left - PxF(l, 6) - x0);
  if (width >= PxF(l, 30)) {
    RectF chip(x0 + PxF(l, 2), y + (height - PxF(l, 18)) / 2, width, PxF(l, 18));
    FillRoundRect(surface, chip, PxF(l, 4), ToArgb(A, Fade(22, d)));
    DrawTextCached(surface, label, UiFonts.Regular11, BlendColor(A, 0, 30), Fade(255, d),
                 RectF(chip.X + PxF(l, 6), chip.Y, chip.Width - PxF(l, 12), chip.Height), StringAlignmentNear,
                 StringTrimmingEllipsisPath);
  }
}

// A negative current tab paints nothing, because the painters below index DrawerTabs with it. The
// order of calls is the stacking order: the notice and the history dropdown follow the list rows
// so that they lie over them.
void PaintDrawerBody(DrawSurface& surface, const PanelLayout& l, double drawer) {
  if (l.currentTab < 0) return;
  BodyFrame b;
  b.drawer = drawer;
  // The distance the body is still shifted left: 22 scaled pixels when closed, 16.5 at a quarter
  // revealed and 0 when fully open.
  b.s = static_cast<float>((1 - drawer) * Px(l.m, 22));
  b.top = static_cast<float>(l.bodyTop);
  b.h = static_cast<float>(std::max(l.bodyHeight, 28));
  b.right = static_cast<float>(l.W - l.m.StripWidth);
  b.accent = DrawerTabs[l.currentTab].accent;
  b.strong = HoverState.inBody;
  // Reset before any field is painted; the rename and search fields set it again if they draw a
  // caret.
  CaretRect = LayoutRect();
  PaintBodyShell(surface, l, b);
  MarkPaintStage(kStageShell);
  // Nothing inside reaches the rounded corners, so the body's rectangle clips as its path would, at a
  // fraction of the cost.
  GdipSetClipRect(surface.graphics, -b.s, b.top, b.right + b.s, b.h, CombineModeReplace);
  // The second clip repeats the rectangle in whole pixels, starting at the panel's left edge
  // instead of -b.s. Both clips stay in force until after the dropdown.
  SetPixelClip(surface, 0, static_cast<int>(b.top), static_cast<int>(b.right), static_cast<int>(b.top + b.h));
  PaintHeaderRows(surface, l, b);
  MarkPaintStage(kStageHeader);
  PaintChipBand(surface, l, b);
  MarkPaintStage(kStageChips);
  PaintListRows(surface, l, b);
  PaintPanelNotice(surface, l, b);
  PaintHistoryDropdown(surface, l, b);
  MarkPaintStage(kStageRows);
  // Both clips must be lifted before the peek popup, which is given the whole panel's size and may
  // reach outside the body.
  GdipResetClip(surface.graphics);
  ResetPixelClip(surface);
  PaintPeekPopup(surface, l.W, l.H, drawer);
  MarkPaintStage(kStagePeek);
}
