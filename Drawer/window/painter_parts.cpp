/*
 * Turns the current search, copy and browse state into chip labels, hint text, a coloured progress
 * strip and a clickable breadcrumb, and works out where the characters of an edited line fall.
 * Caret layout runs from MeasureCaretPositions, which asks GDI+ for character edges, through
 * FieldTextRoom and ScrollFieldToCaret to LayoutSearchCaret, which publishes the result in
 * QueryCaretX and QueryFirstVisible. The breadcrumb rebuilds its hit record as it draws, so the
 * record matches the latest paint. The strip reads its counters and the tick count on each call,
 * so it moves only when it is repainted.
 */
#include "Drawer/window/painter_parts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/drop_worker.h"
#include "Drawer/core/locations.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_body_inputs.h"
#include "Drawer/window/panel_body_model.h"
#include "Drawer/window/panel_layout_state.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/text_edit.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

float PxF(int v) { return static_cast<float>(Px(PanelMetrics, v)); }
std::wstring Loc(const wchar_t* text) { return Localize(text); }

void FillRound(DrawSurface& surface, const RectF& r, float radius, uint32_t argb) {
  GpPath* path = nullptr;
  if (GdipCreatePath(FillModeAlternate, &path) != Ok) return;
  RecordStatus(surface, AddArcRoundRect(path, r, radius));
  FillPathArgb(surface, path, argb);
  GdipDeletePath(path);
}

// Blends each colour byte towards white by p, from 0 (unchanged) to 1 (white). With p = 0.45 a
// byte of 64 gives 35.2 + 114.75, cut to 149. All three bytes are treated alike, so their order
// does not matter here.
uint32_t Mix(uint32_t colorref, double p) {
  auto ch = [&](int shift) {
    double c = static_cast<double>((colorref >> shift) & 0xFF);
    return static_cast<uint32_t>(c * (1 - p) + 255 * p) & 0xFF;
  };
  return ch(0) | ch(8) << 8 | ch(16) << 16;
}

}  // namespace

// The id packs both values, so kind 2 with key 5 is 2053; keys must stay in 0..1023 or two kinds
// would share an entry. Map nodes do not move, so a returned reference stays good as later labels
// are added. A label keeps the language of its first lookup.
const std::wstring& FacetLabel(FacetKind kind, int32_t key) {
  static std::map<int32_t, std::wstring> labels;
  int32_t id = kind * 1024 + key;
  auto it = labels.find(id);
  if (it != labels.end()) return it->second;
  return labels[id] = FacetLabelWith(kind, key, Loc, CategoryNames);
}

// Shows one job at a time: a running drop copy first, then content parsing, then the index update.
// Each needs a nonzero total, which also keeps the ratio below from dividing by zero. With none of
// them nothing is drawn.
void DrawProgressStrip(DrawSurface& surface, const RectF& box, double drawer) {
  int64_t done = 0, total = 0;
  DropCopyStatus drop = CurrentDropCopy();
  if (drop.running && drop.total != 0) {
    done = drop.done;
    total = drop.total;
  } else if (SearchMode == 2 && ContentProgress.total != 0 && !ContentProgress.done) {
    done = ContentProgress.parsed;
    total = ContentProgress.total;
  } else if (IndexRunning.load() && IndexProgress.total != 0) {
    done = IndexProgress.done;
    total = IndexProgress.total;
  } else {
    return;
  }
  float c = box.Width - PxF(12);
  if (c <= 0) return;
  float t = PxF(3);
  RectF track(box.X + PxF(6), box.Y + box.Height + PxF(3), c, t);
  FillRound(surface, track, 1.5f * PxF(1), ToArgb(0x9696A0, static_cast<int>(30 * drawer)));
  // One slot for about every 6 scaled pixels: a 240 pixel track at 96 DPI gets 40.
  int k = std::max(1, static_cast<int>(c / PxF(6)));
  double ratio = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
  // Rounds up, so a started slot shows: of 40 slots, 251 of 1000 gives 10.04 + 0.999, cut to 11. A
  // share under a thousandth of a slot still ends at 0, which the next line lifts to 1 once
  // anything is done.
  int filled = std::min(k, static_cast<int>(k * ratio + 0.999));
  if (filled == 0 && done > 0) filled = 1;
  uint32_t now = GetTickCount();
  double phase = static_cast<double>(now % 1600) / 1600.0;
  // Starts at 1 on a progress tick and decays to about 0.37 after 300 ms; a zero tick means no
  // flash.
  double flash = LastProgressTick ? std::min(1.0, std::exp(-static_cast<double>(now - LastProgressTick) / 300.0)) : 0;
  for (int i = 0; i < filled; ++i) {
    // Colour depends on the slot's place in the whole track, not in the filled part, so a slot
    // keeps its colour as the bar grows. Red (255, 64, 64) runs to yellow (255, 214, 0) at the
    // middle, where both formulas meet, then to green (64, 220, 90).
    double h = (i + 0.5) / k;
    int r, g, b;
    if (h <= 0.5) {
      double u = 2 * h;
      r = 255;
      g = static_cast<int>(64 + 150 * u + 0.5);
      b = static_cast<int>(64 - 64 * u + 0.5);
    } else {
      double u = 2 * (h - 0.5);
      r = static_cast<int>(255 - 191 * u + 0.5);
      g = static_cast<int>(214 + 6 * u + 0.5);
      b = static_cast<int>(90 * u + 0.5);
    }
    // A wave of white, at most 45 percent, one wavelength long over the filled slots; the growing
    // phase moves its crest to the right once every 1.6 seconds.
    double p = (std::sin((static_cast<double>(i) / filled - phase) * 2 * 3.14159265358979) * 0.5 + 0.5) * 0.45;
    bool last = i == filled - 1;
    // The leading slot never gets dimmer than the flash, so each step forward is visible wherever
    // the wave happens to be.
    if (last) p = std::min(1.0, std::max(p, 0.45 * flash));
    uint32_t color = Mix(static_cast<uint32_t>(r | g << 8 | b << 16), p);
    float x = track.X + i * c / k + 0.5f * PxF(1);
    float w = std::max(PxF(1), c / k - PxF(1));
    float grow = last ? PxF(2) : 0;
    RectF slot(x, track.Y - grow / 2, w, t + grow);
    FillRound(surface, slot, std::min(0.45f * t, PxF(1)), ToArgb(color, static_cast<int>(235 * drawer)));
  }
  std::wstring count = std::to_wstring(done) + L" / " + std::to_wstring(total);
  DrawTextLine(surface, count, UiFonts.Regular11, 0x7A7C86, static_cast<int>(205 * drawer),
               RectF(box.X, box.Y, box.Width - PxF(5), box.Height), StringAlignmentFar, StringTrimmingEllipsisWord);
}

// Picks the hint for the last hover position, or an empty string for none. The folder button is
// tested before the search mode because it has a hint in the filter mode (0) too. Mode 1 explains
// the box and the toggle separately; in content search both give the same parsing report.
std::wstring SearchHintText() {
  if (PanelAnimation.DrawerReveal <= 0.5 || MenuOpen || FilesDraggedOver) return L"";
  PanelLayout l = GatherPanelLayout(PanelPlacement.width > 0 ? PanelPlacement.width : PanelMetrics.BodyWidth +
                                                                                         PanelMetrics.StripWidth,
                                    PanelPlacement.H);
  int x = HoverState.lastX, y = HoverState.lastY;
  if (IsPointOnOpenFolderButton(l, x, y)) return Loc(L"用资源管理器浏览");
  if (SearchMode == 0) return L"";
  bool onToggle = IsPointOnContentSearchToggle(l, x, y);
  bool inBox = IsPointInSearchBox(l, x, y);
  auto contentText = [] {
    std::wstring s = Loc(L"内容搜索 · ") + SearchScope;
    if (ContentProgress.done) {
      s += Loc(L"\n已解析 ") + std::to_wstring(ContentProgress.parsed) + Loc(L" 个 · 跳过 ") +
           std::to_wstring(ContentProgress.failures) + Loc(L" 个无法解析") + Loc(L"\n关键词匹配：文件名 + 正文");
    } else {
      s += Loc(L"\n解析中 ") + std::to_wstring(ContentProgress.parsed) + L" / " +
           std::to_wstring(ContentProgress.total) + Loc(L" · 已解析部分可搜正文");
    }
    return s;
  };
  if (SearchMode == 1) {
    if (onToggle) return Loc(L"切换到内容搜索 · ") + SearchScope;
    if (!inBox) return L"";
    if (IndexRunning.load() && IndexProgress.total != 0) {
      return Loc(L"全盘文件名搜索 · 正在更新索引 ") + std::to_wstring(IndexProgress.done) + L" / " +
             std::to_wstring(IndexProgress.total) + Loc(L" 个变化目录");
    }
    return Loc(L"全盘文件名搜索");
  }
  if (!inBox && !onToggle) return L"";
  return contentText();
}

// Old hits go first, so an early return leaves no clickable pill behind. Drawing runs left to
// right, and the name is dropped when 12 scaled pixels or less remain for it.
void PaintBrowseBreadcrumb(DrawSurface& surface, const RectF& title, int alpha, uint32_t accent) {
  BreadcrumbHits.clear();
  if (BrowsePath.empty()) return;
  std::wstring name = LocationDisplayName(BrowsePath);
  if (name.empty()) return;
  std::wstring back = Loc(L"← 抽屉");
  float tw = MeasureTextWidth(surface, back, UiFonts.Regular11);
  RectF pill(title.X, title.Y + 0.2f * title.Height, tw + PxF(9), 0.6f * title.Height);
  FillRound(surface, pill, PxF(6), ToArgb(accent, alpha * 80 / 255));
  DrawTextLine(surface, back, UiFonts.Regular11, BlendColor(accent, 0, 18), alpha, pill, StringAlignmentCenter,
               StringTrimmingEllipsisWord);
  BreadcrumbHit hit;
  hit.x = pill.X;
  hit.width = pill.Width;
  hit.flag = true;
  BreadcrumbHits.push_back(hit);
  float sx = pill.X + pill.Width + PxF(3);
  float sw = MeasureTextWidth(surface, L"\u203A", UiFonts.Regular11);
  DrawTextLine(surface, L"\u203A", UiFonts.Regular11, 0x877D78, static_cast<int>(alpha * 0.7),
               RectF(sx, title.Y, sw, title.Height), StringAlignmentNear, StringTrimmingNone);
  float nx = sx + sw + PxF(6);
  float nw = title.X + title.Width - nx;
  if (nw > PxF(12)) {
    DrawTextLine(surface, name, UiFonts.Bold14, BlendColor(accent, 0, 35), alpha, RectF(nx, title.Y, nw, title.Height),
                 StringAlignmentNear, StringTrimmingEllipsisCharacter);
  }
}

// The table is sized and zeroed before anything can fail, so callers may index 0 to length
// whatever happens; characters that could not be measured stay at 0. Trailing spaces are measured,
// or a caret after a typed space would not move.
void MeasureCaretPositions(DrawSurface& surface, const std::wstring& text, GpFont* font, std::vector<float>& table) {
  table.assign(text.size() + 1, 0.0f);
  if (text.empty() || !surface.graphics || !font) return;
  GpStringFormat* format = nullptr;
  if (GdipCreateStringFormat(StringFormatFlagsNoWrap | StringFormatFlagsMeasureTrailingSpaces, LANG_NEUTRAL, &format) !=
      Ok) {
    return;
  }
  GdipSetStringFormatAlign(format, StringAlignmentNear);
  GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
  RectF layout(0, 0, 100000, 1000);
  const size_t n = text.size();
  // GDI+ accepts at most 32 ranges per format, so characters go in batches of 24: 50 of them take
  // batches of 24, 24 and 2. Each batch measures the whole text, so all positions share one
  // origin.
  for (size_t start = 0; start < n; start += 24) {
    size_t count = std::min<size_t>(24, n - start);
    CharacterRange ranges[24];
    for (size_t i = 0; i < count; ++i) ranges[i] = CharacterRange(static_cast<INT>(start + i), 1);
    if (GdipSetStringFormatMeasurableCharacterRanges(format, static_cast<INT>(count), ranges) != Ok) break;
    GpRegion* regions[24] = {};
    bool made = true;
    for (size_t i = 0; i < count; ++i) made = made && GdipCreateRegion(&regions[i]) == Ok;
    if (made && GdipMeasureCharacterRanges(surface.graphics, text.c_str(), static_cast<INT>(n), font, layout, format,
                                           static_cast<INT>(count), regions) == Ok) {
      for (size_t i = 0; i < count; ++i) {
        RectF box;
        if (GdipGetRegionBounds(regions[i], surface.graphics, &box) != Ok) continue;
        table[start + i] = box.X;
        if (start + i == n - 1) table[n] = box.X + box.Width;
      }
    }
    for (size_t i = 0; i < count; ++i) {
      if (regions[i]) GdipDeleteRegion(regions[i]);
    }
  }
  GdipDeleteStringFormat(format);
}

// Clamps QueryCaret first, since the query may have become shorter, and then rebuilds QueryCaretX
// with one entry more than the query has characters.
float LayoutSearchCaret(DrawSurface& surface, const RectF& text, float* caretX, int32_t* shownEnd) {
  const int32_t length = static_cast<int32_t>(QueryText.size());
  QueryCaret = std::clamp(QueryCaret, 0, length);
  QueryCaretX.assign(static_cast<size_t>(length) + 1, text.X);
  QueryFirstVisible = 0;
  int32_t end = length;
  float x = text.X;
  if (length > 0) {
    std::vector<float> pos;
    MeasureCaretPositions(surface, QueryText, UiFonts.Regular11, pos);
    FieldSpan span = ScrollFieldToCaret(pos, QueryText, QueryCaret, FieldTextRoom(text.Width, pos[0]), PxF(8));
    const int32_t f = span.first;
    end = span.end;
    QueryFirstVisible = f;
    // Moves the first visible character to text.X: with pos[f] = 30, pos[j] = 75 and text.X = 100,
    // the entry is 145. Entries before f keep text.X from the assign above.
    for (int32_t j = f; j <= length; ++j) QueryCaretX[j] = pos[j] - pos[f] + text.X;
    x = std::min(QueryCaretX[QueryCaret], text.X + text.Width - PxF(2));
  }
  if (caretX) *caretX = x;
  if (shownEnd) *shownEnd = end;
  return x;
}

// For a width of 200 and a first x of 3, 193 remain.
float FieldTextRoom(float width, float firstX) {
  // GDI+ keeps the margin it measures before the first character at both ends of the box it draws into,
  // and drops the characters that reach into it.
  return width - 2 * std::max(0.0f, firstX) - 1;
}
