// The facet-chip band, the list rows and the empty-state line of the open drawer.
#include <algorithm>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/file_types.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/visible_items.h"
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

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// The icon drawn at (x, y) in size × size, faded by `drawer` while the drawer moves.
void DrawIcon(DrawSurface& surface, GpImage* icon, float x, float y, float size, double drawer) {
  if (drawer >= 0.999) {
    RecordStatus(surface, GdipDrawImageRectI(surface.graphics, icon, static_cast<INT>(x), static_cast<INT>(y),
                                             static_cast<INT>(size), static_cast<INT>(size)));
    return;
  }
  GpImageAttributes* attributes = nullptr;
  if (GdipCreateImageAttributes(&attributes) != Ok) return;
  ColorMatrix matrix = {};
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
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

}  // namespace

void PaintChipBand(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  if (l.browseMode) {
    FacetChips.clear();
    return;
  }
  const DrawerTab& tab = DrawerTabs[l.currentTab];
  float x0 = PxF(l, 16) - b.s;
  ChipBandInput in;
  in.tab = &tab;
  in.quickFilter = QuickFilter;
  in.previousMediaClass = MediaClassShown;
  in.room = b.right - PxF(l, 16) - x0;
  // An open search box shares the band's row: the chips stop one gap before it.
  if (l.searchBoxOpen && !l.quickView) in.room = std::min(in.room, SearchBoxRect(l).left - PxF(l, 6) - x0);
  ChipBand band = BuildChipBand(
      in, l.m, [](FacetKind kind, int32_t key) { return FacetLabel(kind, key); }, Loc(L"全部"), Loc(L"其他"),
      [&](const std::wstring& t) { return MeasureTextWidth(surface, t, UiFonts.Regular11); });
  FacetChips.clear();
  if (band.kind == 0) return;
  FacetSet = band.facetSet;
  FacetKindShown = band.kind;
  MediaClassShown = band.mediaClass;
  double d = b.drawer;
  bool queried = !QueryText.empty();
  int alpha = queried ? static_cast<int>(235 * d * 0.45) : Fade(235, d);
  float y = b.top + l.m.HeaderHeight + (l.quickView ? l.m.SubHeaderHeight : 0) + PxF(l, 3);
  float h = PxF(l, 20);
  float x = x0;
  for (size_t i = 0; i < band.runs.size(); ++i) {
    const ChipRun& run = band.runs[i];
    float w = band.widths[i];
    bool selected = run.code == QuickFilter && !queried;
    uint32_t color = selected ? BlendColor(b.accent, 0, 10) : 0x877D78;
    RectF r(x, y, w, h);
    if (band.compressed && band.kind == 1) {
      int category = run.code == 0 ? -1 : (run.code & 0xFF) - 1;
      if ((run.code & 0xFF) == kOtherChipKey) category = kCategoryOther;
      DrawCategoryGlyph(surface, category, r, color, alpha);
    } else {
      DrawTextCached(surface, run.text, UiFonts.Regular11, color, alpha, r, StringAlignmentCenter,
                   band.compressed ? StringTrimmingEllipsisCharacter : StringTrimmingEllipsisWord);
    }
    if (selected) {
      float u = band.compressed ? PxF(l, 10) : 0.55f * run.width;
      FillRoundRect(surface, RectF(x + (w - u) / 2, y + PxF(l, 17), u, PxF(l, 2)), PxF(l, 1),
                    ToArgb(b.accent, Fade(220, d)));
    }
    FacetChip chip;
    chip.x = x + b.s;
    chip.width = w;
    chip.code = run.code;
    FacetChips.push_back(chip);
    x += w + band.gap;
  }
}

void PaintListRows(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  const DrawerTab& tab = DrawerTabs[l.currentTab];
  double d = b.drawer;
  const uint32_t A = b.accent;
  int top = static_cast<int>(b.top), height = static_cast<int>(b.h);
  float listTop = static_cast<float>(ListTopOffset(l, top));
  int count = static_cast<int>(l.browseMode ? DisplayRows.size() : ViewIndex.size());
  int fit = VisibleRowCount(l, top, height);
  if (static_cast<size_t>(count) != RowNameSpans.begin.size()) {
    RowNameSpans.begin.assign(static_cast<size_t>(count), 0);
    RowNameSpans.end.assign(static_cast<size_t>(count), 0);
    RowTipFlags.assign(static_cast<size_t>(count), 0);
  }
  RowTipFlags.resize(static_cast<size_t>(count), 0);
  ScrollRow = std::clamp(ScrollRow, 0, std::max(0, count - fit));
  if (count < 1) {
    EmptyStateInput in;
    in.browseMode = l.browseMode;
    in.queryEmpty = QueryText.empty();
    in.quickFilterSet = QuickFilter != 0;
    in.contentSearch = SearchMode == 2;
    in.contentDone = ContentProgress.done;
    in.parsed = ContentProgress.parsed;
    in.total = ContentProgress.total;
    DrawTextCached(surface, EmptyStateText(in, Loc), UiFonts.Regular11, 0x877D78, Fade(205, d),
                 RectF(PxF(l, 16) - b.s, listTop + PxF(l, 4), b.right + b.s - PxF(l, 32), PxF(l, 32)),
                 StringAlignmentNear, StringTrimmingEllipsisWord);
    return;
  }
  bool peekOpen = !PeekFolder.empty();
  for (int k = 0; k < fit; ++k) {
    int r = ScrollRow + k;
    if (r >= count) break;
    RectF row(PxF(l, 8) - b.s, listTop + k * l.m.RowHeight + 2, b.right + b.s - PxF(l, 16), l.m.RowHeight - 4.0f);
    if (fit < count) row.Width -= PxF(l, 6);
    // The row's texts are read where they live; only a display name made here is held.
    const std::wstring* pathText = nullptr;
    const std::wstring* labelText = nullptr;
    std::wstring madeLabel;
    bool selected = false;
    if (!l.browseMode) {
      int32_t index = ViewIndex[r];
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
      selected = static_cast<size_t>(r) < RowSelected.size() && RowSelected[r];
    }
    const std::wstring& path = *pathText;
    const std::wstring& label = *labelText;
    bool current = r == CurrentRow;
    bool hovered = r == HoverState.hoveredRow || (peekOpen && r == PeekState.index);
    if (path == L"::QuickAccess") {
      DrawTextCached(surface, label, UiFonts.Regular11, 0x877D78, Fade(150, d),
                   RectF(row.X + PxF(l, 10), row.Y, row.Width - PxF(l, 20), row.Height), StringAlignmentNear,
                   StringTrimmingEllipsisWord);
      RowTipFlags[r] = 0;
      continue;
    }
    if (path == L"::SectionRule") {
      GpPen* pen = nullptr;
      if (GdipCreatePen1(ToArgb(0x877D78, Fade(70, d)), 1, UnitPixel, &pen) == Ok) {
        float yMid = row.Y + row.Height / 2;
        GdipDrawLine(surface.graphics, pen, row.X + PxF(l, 10), yMid, row.X + row.Width - PxF(l, 10), yMid);
        GdipDeletePen(pen);
      }
      RowTipFlags[r] = 0;
      continue;
    }
    if ((selected || hovered || current) && d > 0.55) {
      int a = selected && hovered ? 46 : (selected || current ? 30 : 15);
      FillRoundRect(surface, row, PxF(l, 5), ToArgb(A, Fade(a, d)));
      if (selected) {
        FillRoundRect(surface, RectF(row.X + PxF(l, 2), row.Y + PxF(l, 7), PxF(l, 2), row.Height - PxF(l, 14)), 0,
                      ToArgb(A, Fade(230, d)));
      }
    }
    if (GpImage* icon = GetFileIconImage(path)) {
      float iy = row.Y + (row.Height - PxF(l, 20)) / 2;
      if ((current || hovered) && d > 0.55) {
        FillRoundRect(surface, RectF(row.X + PxF(l, 6), iy - PxF(l, 4), PxF(l, 28), PxF(l, 28)), PxF(l, 4),
                      ToArgb(A, Fade(26, d)));
      }
      DrawIcon(surface, icon, row.X + PxF(l, 10), iy, PxF(l, 20), d);
    }
    uint32_t color = 0x26201E;
    if (selected) {
      color = BlendColor(A, 0, 26);
    } else if (hovered) {
      color = BlendColor(A, 0, 38);
    } else if (SearchMode != 0 && IsArchiveName(path)) {
      const std::unordered_set<std::wstring>& hits = SearchMode == 2 ? BodyHitSet : ArchiveHitSet;
      if (hits.count(Lower(path))) color = CurrentDrawerAccent();
    }
    RectF name(row.X + PxF(l, 40), row.Y, row.Width - PxF(l, 52), row.Height);
    DrawTextCached(surface, label, UiFonts.Regular14, color, Fade(255, d), name, StringAlignmentNear,
                 StringTrimmingEllipsisCharacter);
    float m = MeasureTextWidth(surface, label, UiFonts.Regular14);
    uint8_t tip = 0;
    if (m + 2 > name.Width) {
      tip = 1;
    } else if (SearchMode == 2) {
      tip = 1;
    } else if (SearchMode == 1) {
      tip = label != path ? 1 : 0;
    }
    RowTipFlags[r] = tip;
    RowNameSpans.begin[r] = static_cast<int32_t>(name.X);
    RowNameSpans.end[r] = static_cast<int32_t>(std::min(name.X + m + 2, name.X + name.Width));
  }
}
