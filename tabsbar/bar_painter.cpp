/*
 * Draws the whole bar into a memory bitmap and copies it to the window in one go, which avoids
 * flicker. PaintBar takes the tab rectangles from LayoutBarTabs, the same layout the hit tests
 * use, then paints separators, tabs, the drop mark and the buttons in that order. The accent
 * colour is derived from the active tab's icon and kept in Bar. GDI objects are selected, used,
 * deselected and deleted within each step, and the accent rows at the edge are blended straight
 * into the pixels after GDI has finished.
 */
#include "tabsbar/bar_painter.h"

#include <algorithm>
#include <string>

#include "tabsbar/bar_config.h"
#include "tabsbar/bar_state.h"
#include "common/dib.h"

namespace {

HICON AnalysedIcon = nullptr;
// Needed beside the handle because a null icon is a valid value to have analysed.
bool IconAnalysed = false;

// Zero means no accent is known yet. Colours are stored as 0xBBGGRR, so the fallback has red 0,
// green 0x78 and blue 0xD4.
COLORREF Accent() { return Bar.accentColor ? Bar.accentColor : 0xD47800; }

// Averages the opaque, clearly coloured pixels of the icon. Whatever goes wrong on the way, and an
// icon that is almost all grey, gives the fallback colour.
COLORREF AccentFromIcon(HICON icon) {
  if (!icon) return 0xD47800;
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return 0xD47800;
  BITMAP bm = {};
  bool ok = info.hbmColor && GetObjectW(info.hbmColor, sizeof(bm), &bm) && bm.bmWidth > 0 && bm.bmHeight > 0;
  // GetIconInfo hands out copies of both bitmaps, which the caller has to delete on each path.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (!ok || bm.bmWidth > 256 || bm.bmHeight > 256) return 0xD47800;
  int w = bm.bmWidth, h = bm.bmHeight;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = dc ? CreateTopDownDib(dc, w, h, &bits) : nullptr;
  if (!dib) {
    if (dc) DeleteDC(dc);
    return 0xD47800;
  }
  // Pixels the icon leaves untouched keep an alpha of 0 and drop out of the average below.
  memset(bits, 0, static_cast<size_t>(w) * h * 4);
  HGDIOBJ old = SelectObject(dc, dib);
  DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
  // GDI may batch its drawing; the bits are not complete until it is flushed.
  GdiFlush();
  const BYTE* p = static_cast<const BYTE*>(bits);
  unsigned long long sr = 0, sg = 0, sb = 0, count = 0;
  for (int i = 0; i < w * h; ++i, p += 4) {
    if (p[3] <= 159) continue;
    int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
    // Leaves out greys and near-blacks: channels 200, 190, 180 differ by 20 and are skipped, while
    // 200, 150, 100 count.
    if (mx - mn > 25 && mx > 47) {
      sb += p[0];
      sg += p[1];
      sr += p[2];
      ++count;
    }
  }
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  // Fewer than twelve coloured pixels are too few to stand for the icon.
  if (count <= 11) return 0xD47800;
  COLORREF c = RGB(sr / count, sg / count, sb / count);
  return c ? c : 0xD47800;
}

// Runs on each paint but analyses again only when the icon handle changes, since reading the
// pixels is costly next to the rest of the paint.
void UpdateAccentFor(HICON icon) {
  if (IconAnalysed && icon == AnalysedIcon) return;
  IconAnalysed = true;
  AnalysedIcon = icon;
  Bar.accentColor = AccentFromIcon(icon);
}

// Expects a finished path in the DC. FillPath uses the path up, so it has to be built again for
// another fill.
void FillColor(HDC dc, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  FillPath(dc);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

// Replaces the current clip instead of narrowing it. SelectClipRgn works on a copy, so the region
// can be deleted at once.
void SetStripClip(HDC dc, int left, int right, int height) {
  HRGN clip = CreateRectRgn(left, 0, right, height);
  SelectClipRgn(dc, clip);
  DeleteObject(clip);
}

// Paints the highlighted body of the active or hovered tab, fill first and outline over it. It
// leaves the strip clip in place for the icon and text that follow.
void PaintTabBody(HDC dc, const RECT& r, bool active, COLORREF accent, int stripLeft, int stripRight) {
  int u = Sp(6), J = Sp(9);
  // The percentage is the share of the bar colour, so the active tab, with 18 percent accent,
  // stands out more than a hovered one with 10.
  COLORREF fill = BlendBarColor(Bar.barColor, accent, active ? 82 : 90);
  COLORREF stroke = BlendBarColor(Bar.barColor, accent, active ? 78 : 86);
  BuildTabOutlinePath(dc, r, J, u, u, false);
  HRGN region = PathToRegion(dc);
  // Used when no region can be made from the path, so that the tab still gets a rounded body.
  if (!region) region = CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, Sp(9), Sp(9));
  if (region) {
    ExtSelectClipRgn(dc, region, RGN_AND);
    HBRUSH brush = CreateSolidBrush(fill);
    FillRgn(dc, region, brush);
    DeleteObject(brush);
    DeleteObject(region);
  }
  // Undoes the narrowing to the tab shape; otherwise the outline would lose the half of its pen
  // that lies outside.
  SetStripClip(dc, stripLeft, stripRight, Bar.tabHeightPx);

  // Outline without its bottom edge: up the right side, over the top, down to the left foot.
  int L = r.left, T = r.top, R = r.right, Bt = r.bottom, a = J, b = u, e = u;
  // Placing the Bézier control points 5/9 of the way along each tangent comes close to a quarter
  // circle, whose exact factor is about 0.552.
  int ka = a * 5 / 9, kb = b * 5 / 9, ke = e * 5 / 9;
  HPEN pen = CreatePen(PS_SOLID, 2, stroke);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, R, Bt, nullptr);
  POINT f1[3] = {{R - kb, Bt}, {R - b, Bt - e + ke}, {R - b, Bt - e}};
  PolyBezierTo(dc, f1, 3);
  LineTo(dc, R - b, T + a);
  POINT c1[3] = {{R - b, T + a - ka}, {R - b - a + ka, T}, {R - b - a, T}};
  PolyBezierTo(dc, c1, 3);
  LineTo(dc, L + b + a, T);
  POINT c2[3] = {{L + b + a - ka, T}, {L + b, T + a - ka}, {L + b, T + a}};
  PolyBezierTo(dc, c2, 3);
  LineTo(dc, L + b, Bt - e);
  POINT f2[3] = {{L + b, Bt - e + ke}, {L + kb, Bt}, {L, Bt}};
  PolyBezierTo(dc, f2, 3);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  HPEN thin = CreatePen(PS_SOLID, 1, stroke);
  oldPen = SelectObject(dc, thin);
  MoveToEx(dc, L + u + J, T + 1, nullptr);
  LineTo(dc, R - u - J, T + 1);
  SelectObject(dc, oldPen);
  DeleteObject(thin);
}

// Draws the window count on a small flap hanging from the tab's top edge, left of the close zone.
// The caller passes the width, since the title has to make room for the same amount.
void PaintBadge(HDC dc, const RECT& tab, int count, int badgeWidth, COLORREF accent) {
  RECT b;
  b.right = tab.right - Bar.closeZonePx - Sp(5);
  b.left = b.right - badgeWidth;
  b.top = tab.top;
  b.bottom = b.top + Sp(15);
  COLORREF x = BlendBarColor(accent, Bar.barColor, 62);
  int h = std::max(Bar.tabHeightPx, 1);
  // Scales the tab's corner of 9 sp down to the badge height, rounded to nearest. At scale 1 with
  // a tab height of 30 the radius is (15 + 135) / 30 = 5 and the flare (15 + 90) / 30 = 3. h is at
  // least 1 to rule out a division by zero.
  int radius = (Bar.tabHeightPx / 2 + Sp(15) * Sp(9)) / h;
  int flare = (Bar.tabHeightPx / 2 + Sp(15) * Sp(6)) / h;
  BuildTabOutlinePath(dc, b, radius, flare, flare, true);
  FillColor(dc, x);
  HGDIOBJ oldFont = SelectObject(dc, Bar.fontBadge ? Bar.fontBadge : Bar.fontNormal);
  std::wstring text = std::to_wstring(count);
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  // Picks white digits on a dark badge and near-black ones on a light badge.
  SetTextColor(dc, WeightedLuma(x) < 151000 ? RGB(255, 255, 255) : 0x121010);
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  int tx = b.left + (badgeWidth - size.cx) / 2;
  // Centres the ascent alone, because digits have no descenders and the full line height would
  // push them up.
  int ty = b.top + (Sp(15) - tm.tmAscent) / 2;
  TextOutW(dc, tx, ty, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, oldFont);
}

void FillPolygon(HDC dc, const POINT* pts, int n, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, pts, n);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

// Lays a strong and a soft accent line along the bar edge that faces the screen. A bottom bar has
// them in its first rows. A top bar 30 px high with lines of 1 px has the strong one in row 29 and
// the soft one in row 28. Rows are taken as width * 4 bytes, top row first.
void BlendAccentRows(BYTE* bits, int width, int height, COLORREF accent) {
  int t = std::max(1, Sp(1));
  int strongFrom, softFrom;
  if (Bar.barPos != 0) {
    strongFrom = 0;
    softFrom = t;
  } else {
    strongFrom = height - t;
    softFrom = height - 2 * t;
  }
  auto band = [&](int from, int weight) {
    int ab = GetBValue(accent), ag = GetGValue(accent), ar = GetRValue(accent);
    // The bounds keep the band inside the bitmap when the bar is lower than the two lines
    // together.
    for (int y = std::max(0, from); y < std::min(height, from + t); ++y) {
      BYTE* p = bits + static_cast<size_t>(y) * width * 4;
      for (int x = 0; x < width; ++x, p += 4) {
        p[0] = static_cast<BYTE>((weight * ab + (100 - weight) * p[0]) / 100);
        p[1] = static_cast<BYTE>((weight * ag + (100 - weight) * p[1]) / 100);
        p[2] = static_cast<BYTE>((weight * ar + (100 - weight) * p[2]) / 100);
      }
    }
  };
  band(strongFrom, 62);
  band(softFrom, 20);
}

}  // namespace

// Painting, hit tests and scrolling all build their layout from this one snapshot; a value changed
// here moves what is drawn and what can be clicked together.
LayoutInput CurrentLayoutInput() {
  LayoutInput in;
  in.barWidth = Bar.barWidth;
  in.padPx = Bar.padPx;
  in.buttonWidth = Sp(28);
  in.sp60 = Sp(60);
  in.sp1 = Sp(1);
  in.maxTabPx = Bar.maxTabPx;
  in.minTabPx = Bar.minTabPx;
  in.tabHeightPx = Bar.tabHeightPx;
  in.rowCount = static_cast<int>(Rows.size());
  return in;
}

// Also refreshes BarUi.overflow, so even a call made for a hit test updates that state. A null
// overflowAmount is allowed.
std::vector<RECT> LayoutBarTabs(int* overflowAmount) {
  LayoutInput in = CurrentLayoutInput();
  TabLayout layout = LayoutTabs(in, BarUi.scrollOffset);
  BarUi.overflow = layout.overflow;
  if (overflowAmount) *overflowAmount = layout.overflowAmount;
  std::vector<RECT> rects;
  rects.reserve(layout.tabs.size());
  for (const TabRect& t : layout.tabs) rects.push_back({t.left, t.top, t.right, t.bottom});
  return rects;
}

// Leaves a closed path in the DC for the caller to fill or turn into a region. a is the radius of
// the crown corners, b the width and e the height of the feet, which flare out to the full width
// of the rectangle.
void BuildTabOutlinePath(HDC dc, const RECT& rect, int a, int b, int e, bool hanging) {
  int L = rect.left, R = rect.right;
  // Hanging tabs mirror the outline top to bottom: y is measured from the base edge.
  int base = hanging ? rect.top : rect.bottom;   // edge with the feet
  int crown = hanging ? rect.bottom : rect.top;  // edge with the rounded corners
  int dir = hanging ? -1 : 1;                    // from base towards crown is -dir in y
  // For a hanging badge from 0 to 15, Y(3) is 12 and YB(3) is 3: the first measures from the
  // rounded edge, the second from the edge with the feet.
  auto Y = [&](int fromCrown) { return crown + dir * fromCrown; };
  auto YB = [&](int fromBase) { return base - dir * fromBase; };
  int ka = a * 5 / 9, kb = b * 5 / 9, ke = e * 5 / 9;
  BeginPath(dc);
  MoveToEx(dc, L + b + a, Y(0), nullptr);
  LineTo(dc, R - b - a, Y(0));
  POINT c1[3] = {{R - b - a + ka, Y(0)}, {R - b, Y(a - ka)}, {R - b, Y(a)}};
  PolyBezierTo(dc, c1, 3);
  LineTo(dc, R - b, YB(e));
  POINT f1[3] = {{R - b, YB(e - ke)}, {R - kb, YB(0)}, {R, YB(0)}};
  PolyBezierTo(dc, f1, 3);
  LineTo(dc, L, YB(0));
  POINT f2[3] = {{L + kb, YB(0)}, {L + b, YB(e - ke)}, {L + b, YB(e)}};
  PolyBezierTo(dc, f2, 3);
  LineTo(dc, L + b, Y(a));
  POINT c2[3] = {{L + b, Y(a - ka)}, {L + b + a - ka, Y(0)}, {L + b + a, Y(0)}};
  PolyBezierTo(dc, c2, 3);
  CloseFigure(dc);
  EndPath(dc);
}

void PaintBar(HDC target, int width, int height) {
  int barWidth = Bar.barWidth, h = Bar.tabHeightPx;
  if (width <= 0 || h <= 0 || barWidth <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  if (!dc) return;
  void* bits = nullptr;
  HBITMAP dib = CreateTopDownDib(dc, width, h, &bits);
  if (!dib) {
    DeleteDC(dc);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, dib);
  RECT all = {0, 0, width, h};
  HBRUSH background = CreateSolidBrush(Bar.barColor);
  FillRect(dc, &all, background);
  DeleteObject(background);

  int overflowAmount = 0;
  std::vector<RECT> tabs = LayoutBarTabs(&overflowAmount);
  int B = Sp(28);
  int arrowWidth = overflowAmount > 0 ? Sp(14) : 0;
  CreateBarFonts(false);
  HGDIOBJ oldFont = SelectObject(dc, Bar.fontNormal ? static_cast<HGDIOBJ>(Bar.fontNormal) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // While the strip is scrolled it begins to the right of "◀", so no tab shows through the arrow.
  int stripLeft = Bar.padPx + B + (BarUi.scrollOffset > 0 ? arrowWidth : 0);
  int stripRight = barWidth - Bar.padPx - B;
  SetStripClip(dc, stripLeft, stripRight, h);

  int rows = static_cast<int>(tabs.size());
  auto highlighted = [](int i) { return i == BarUi.activeRow || i == BarUi.hoverRow; };
  HPEN linePen = CreatePen(PS_SOLID, 1, Bar.lineColor);
  HGDIOBJ oldPen = SelectObject(dc, linePen);
  for (int i = 1; i < rows; ++i) {
    // A highlighted tab has an outline of its own, so the separators on both its sides are left
    // out.
    if (highlighted(i - 1) || highlighted(i)) continue;
    MoveToEx(dc, tabs[i].left, h / 2 - Sp(8), nullptr);
    LineTo(dc, tabs[i].left, h / 2 + Sp(8));
  }
  SelectObject(dc, oldPen);
  DeleteObject(linePen);

  for (int i = 0; i < rows; ++i) {
    const RECT& r = tabs[i];
    const TabRow& row = Rows[i];
    // Relies on the layout giving one rectangle for each row and on each rep being a valid index;
    // neither is checked here.
    const WindowEntry& rep = WindowList[row.rep];
    HICON icon = static_cast<HICON>(rep.icon);
    bool active = i == BarUi.activeRow;
    if (active) UpdateAccentFor(icon);
    COLORREF accent = Accent();
    // The body goes first, since the icon, title and badge are drawn over it.
    if (active || i == BarUi.hoverRow) PaintTabBody(dc, r, active, accent, stripLeft, stripRight);
    if (icon) DrawIconEx(dc, r.left + Sp(8), r.top + (h - Sp(16)) / 2, icon, Sp(16), Sp(16), 0, nullptr, DI_NORMAL);
    int badgeWidth = 0;
    std::wstring countText;
    if (row.count >= 2) {
      countText = std::to_wstring(row.count);
      HGDIOBJ f = SelectObject(dc, Bar.fontBadge ? Bar.fontBadge : Bar.fontNormal);
      SIZE size = {};
      GetTextExtentPoint32W(dc, countText.c_str(), static_cast<int>(countText.size()), &size);
      SelectObject(dc, f);
      // Never narrower than 19 sp: at scale 1 a digit 7 px wide would need 16 and gets 19, while
      // 14 px of text get 23.
      badgeWidth = std::max(static_cast<int>(size.cx) + Sp(9), Sp(15) + Sp(4));
    }
    // Starts after the icon, 28 px in at scale 1, and ends before the close zone. A badge takes
    // its own width and a 5 sp gap on either side, so a long title ends in an ellipsis in front of
    // it.
    RECT title = {r.left + Sp(8) + Sp(16) + Sp(4), r.top,
                  badgeWidth ? r.right - Bar.closeZonePx - 2 * Sp(5) - badgeWidth : r.right - Bar.closeZonePx - Sp(5),
                  r.bottom};
    HGDIOBJ f = SelectObject(dc, active && Bar.fontSemibold ? Bar.fontSemibold : Bar.fontNormal);
    SetTextColor(dc, active ? Bar.textColor : Bar.secondaryColor);
    DrawTextW(dc, rep.title.c_str(), static_cast<int>(rep.title.size()), &title,
              DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, f);
    if (badgeWidth) PaintBadge(dc, r, row.count, badgeWidth, accent);
    RECT close = {r.right - Bar.closeZonePx, r.top, r.right - Sp(4), r.bottom};
    // The cross turns red when the pointer is on it and otherwise follows the colour of the title.
    COLORREF closeColor = (i == BarUi.hoverRow && BarUi.hoverClose) ? 0x1C2BC4
                          : active                                   ? Bar.textColor
                                                                     : Bar.secondaryColor;
    SetTextColor(dc, closeColor);
    DrawTextW(dc, L"\u00D7", 1, &close, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  if (BarUi.dragging && !BarUi.dragCancelled && BarUi.dropIndex >= 0) {
    // An index equal to the row count means after the last tab, so the mark goes to that tab's
    // right edge.
    int x = rows == 0 ? Bar.padPx + B : (BarUi.dropIndex >= rows ? tabs[rows - 1].right : tabs[BarUi.dropIndex].left);
    HPEN pen = CreatePen(PS_SOLID, 4, Accent());
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x, 4, nullptr);
    LineTo(dc, x, h - 4);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // The arrows and buttons lie outside the strip and would be cut off by its clip.
  SelectClipRgn(dc, nullptr);

  int M = h / 2, S = Sp(5);
  if (overflowAmount > 0) {
    if (BarUi.scrollOffset > 0) {
      int cx = B + Bar.padPx + arrowWidth / 2;
      POINT pts[3] = {{cx + S, M - S}, {cx - S, M}, {cx + S, M + S}};
      FillPolygon(dc, pts, 3, Bar.arrowColor);
    }
    // Fully scrolled to the right there is nothing more to show, and the arrow disappears.
    if (BarUi.scrollOffset < overflowAmount) {
      int cx = barWidth - Bar.padPx - B / 2;
      POINT pts[3] = {{cx - S, M - S}, {cx + S, M}, {cx - S, M + S}};
      FillPolygon(dc, pts, 3, Bar.arrowColor);
    }
  }
  if (rows > 0 && overflowAmount <= 0) {
    int cx = barWidth - Bar.padPx - B / 2;
    HPEN pen = CreatePen(PS_SOLID, Sp(2), Accent());
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, cx - Sp(5), M, nullptr);
    LineTo(dc, cx + Sp(5), M);
    MoveToEx(dc, cx, M - Sp(5), nullptr);
    LineTo(dc, cx, M + Sp(5));
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  {
    int t = Sp(2), gap = Sp(3), len = Sp(16) - Sp(4);
    // Centres the three lines in the button: at scale 1 they run from 8 to 20 within its 28 px,
    // not counting the padding.
    int left = (B - Sp(16)) / 2 + Bar.padPx + Sp(2);
    int top = (Sp(16) - 3 * t - 2 * gap) / 2 + (h - Sp(16)) / 2;
    HBRUSH brush = CreateSolidBrush(BlendBarColor(Bar.barColor, Bar.textColor, 52));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldP = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int k = 0; k < 3; ++k) {
      int y = top + k * (t + gap);
      // Without a pen RoundRect comes out one pixel smaller on the right and at the bottom, which
      // the + 1 makes up for.
      RoundRect(dc, left, y, left + len + 1, y + t + 1, t, t);
    }
    SelectObject(dc, oldP);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
  }
  SelectObject(dc, oldFont);

  // The accent rows are mixed with pixels read from memory, so pending GDI drawing has to land
  // there first.
  GdiFlush();
  BlendAccentRows(static_cast<BYTE*>(bits), width, h, Accent());
  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  // A bitmap still selected into a DC cannot be deleted, hence this order of the clean-up.
  SelectObject(dc, oldBitmap);
  DeleteObject(dib);
  DeleteDC(dc);
}
