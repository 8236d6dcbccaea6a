/*
 * Keeps one reusable popup window that shows a text near the pointer, and decides when the wait
 * for it starts or ends. UpdateHoverIntentTimer checks the possible targets in a fixed order
 * (search hint, peek card, tab, list row) and starts or kills a timer on MainWindow. ShowTooltip
 * measures the text, places the window and repaints it; TooltipWndProc draws from the same
 * TooltipState. HideTooltip resets the target fields, so it has to run before a new target is
 * noted.
 */
#include "Drawer/window/tooltip.h"

#include <algorithm>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drop_target.h"
#include "Drawer/core/panel_animation.h"
#include "Drawer/preview/peek_hits.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/window/hit_records.h"
#include "Drawer/window/input_state.h"
#include "Drawer/window/panel_metrics.h"
#include "Drawer/window/search_hint.h"
#include "Drawer/window/tab_strip_parts.h"
#include "Drawer/window/tooltip_layout.h"

TooltipRecord TooltipState;

namespace {

const wchar_t kTipClass[] = L"CaskelTip";

int Dpx(int v) { return ScaleLength(v, PanelMetrics.Dpi); }

// Makes the window and the font on first need and keeps both for later calls. True means there is
// a window; whether the font could be made is not part of the result.
bool EnsureTooltipWindow() {
  TooltipRecord& t = TooltipState;
  if (!t.window) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = TooltipWndProc;
      wc.hInstance = AppInstance ? AppInstance : GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = kTipClass;
      // A class that already exists counts as registered. After any other failure the flag stays
      // false, so the next call tries again.
      registered = RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    // WS_EX_TRANSPARENT together with WS_EX_LAYERED lets mouse input through to what lies below,
    // so the tooltip doesn't disturb the hover it belongs to. WS_EX_NOACTIVATE keeps the focus
    // where it is.
    t.window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE,
                               kTipClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               AppInstance ? AppInstance : GetModuleHandleW(nullptr), nullptr);
    if (!t.window) return false;
    // A layered window stays invisible until its attributes are set, even when it is to be fully
    // opaque.
    SetLayeredWindowAttributes(t.window, 0, 255, LWA_ALPHA);
  }
  if (!t.font) {
    t.font = CreateFontW(-Dpx(13), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Microsoft YaHei UI");
  }
  return true;
}

void KillHoverTimer() {
  if (MainWindow) KillTimer(MainWindow, TIMER_HOVER_TIP);
}

// Setting a timer with the same window and id replaces the running one, so the delay starts over.
void StartHoverTimer() {
  if (MainWindow) SetTimer(MainWindow, TIMER_HOVER_TIP, 140, nullptr);
}

LayoutRect WorkArea() {
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return {work.left, work.top, work.right, work.bottom};
}

}  // namespace

// A tooltip shown before the card took its place moves off it, or hides where nothing keeps it off; a
// row's stays the row's, so it is not shown again over the card.
void KeepTooltipOffPeek() {
  TooltipRecord& t = TooltipState;
  // A peek button's or a peek row's tooltip belongs on the card; any other keeps off it.
  if (!t.window || t.peekButton >= 0 || t.peekRowPending || !IsWindowVisible(t.window) || PeekKind() == 0) return;
  RECT card = PeekHits.popup;
  if (card.right <= card.left || card.bottom <= card.top) return;
  // The card's rectangle is relative to MainWindow's client area and the tooltip's to the screen;
  // they must share coordinates before they are intersected.
  MapWindowPoints(MainWindow, nullptr, reinterpret_cast<POINT*>(&card), 2);
  RECT tip = {}, overlap = {};
  GetWindowRect(t.window, &tip);
  if (!IntersectRect(&overlap, &tip, &card)) return;
  POINT pt = {};
  GetCursorPos(&pt);
  int x = 0, y = 0;
  if (PlaceTooltipBeside(WorkArea(), {card.left, card.top, card.right, card.bottom}, pt.x, pt.y,
                         tip.right - tip.left, tip.bottom - tip.top, PanelMetrics.Dpi, &x, &y)) {
    SetWindowPos(t.window, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  } else {
    ShowWindow(t.window, SW_HIDE);
  }
}

namespace {

bool RowNameCut(int row) {
  return row >= 0 && row < static_cast<int>(RowTipFlags.size()) && RowTipFlags[static_cast<size_t>(row)];
}

}  // namespace

void ShowTooltip(const std::wstring& text, const RECT* avoid) {
  if (!MainWindow || text.empty()) return;
  if (!EnsureTooltipWindow()) return;
  TooltipRecord& t = TooltipState;
  LayoutRect area = WorkArea();
  int usable = TooltipUsableWidth(area.right - area.left, PanelMetrics.Dpi);

  HDC dc = GetDC(t.window);
  HGDIOBJ old = SelectObject(dc, t.font);
  int textWidth = 0, textHeight = 0;
  size_t start = 0;
  // DT_SINGLELINE ignores line breaks, so each line is measured by itself and the widest one
  // counts.
  for (;;) {
    size_t end = text.find(L'\n', start);
    std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    textWidth = std::max(textWidth, static_cast<int>(r.right - r.left));
    textHeight = std::max(textHeight, static_cast<int>(r.bottom - r.top));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  // A text of line breaks alone measures zero wide; the width of one blank is used so that the
  // wrapped measurement below has a width to work with.
  if (textWidth == 0) {
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, L" ", 1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    textWidth = r.right - r.left;
    textHeight = std::max(textHeight, static_cast<int>(r.bottom - r.top));
  }
  t.wrapped = textWidth > usable || text.find(L'\n') != std::wstring::npos;
  if (t.wrapped) {
    textWidth = std::min(textWidth, usable);
    RECT r = {0, 0, textWidth, 0};
    // The height depends on where the lines break, so these flags must match the wrapped ones in
    // TooltipWndProc; otherwise the painted text could need more lines than the window has room
    // for.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    textHeight = r.bottom - r.top;
  }
  SelectObject(dc, old);
  ReleaseDC(t.window, dc);

  int width = textWidth + 2 * Dpx(8);
  // A very long text is cut off at the bottom by this limit, rather than making a window taller
  // than the work area.
  int height = std::min(textHeight + 2 * Dpx(5), area.bottom - area.top - Dpx(8));
  POINT pt = {};
  GetCursorPos(&pt);
  int x = 0, y = 0;
  LayoutRect keepOff;
  if (avoid) keepOff = {avoid->left, avoid->top, avoid->right, avoid->bottom};
  if (!PlaceTooltipBeside(area, keepOff, pt.x, pt.y, width, height, PanelMetrics.Dpi, &x, &y)) {
    // Nowhere off the peek: the peek stays in view.
    ShowWindow(t.window, SW_HIDE);
    return;
  }
  // The text is stored once a place is found, and before UpdateWindow, which paints from it at
  // once.
  t.text = text;
  SetWindowPos(t.window, HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  InvalidateRect(t.window, nullptr, TRUE);
  UpdateWindow(t.window);
}

// Forgets the current target but keeps clickedHint and clickedPeekButton, which have to outlast
// the tooltip. The timer is left running, so callers that want no tooltip kill it themselves.
void HideTooltip() {
  TooltipRecord& t = TooltipState;
  if (t.window && (t.listRow >= 0 || t.peekRowPending || t.hintMode || t.peekButton >= 0 || t.tab >= 0)) {
    ShowWindow(t.window, SW_HIDE);
  }
  t.tab = -1;
  t.listRow = -1;
  t.peekRow = -1;
  t.peekButton = -1;
  t.peekRowPending = false;
  t.hintMode = false;
  t.text.clear();
}

LRESULT CALLBACK TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT rc;
  GetClientRect(window, &rc);
  // Colours are in 0x00BBGGRR order: this is red 0xFA, green 0xFA, blue 0xFD. The class has no
  // background brush, so this fill covers the whole client area.
  HBRUSH fill = CreateSolidBrush(0xFDFAFA);
  FillRect(dc, &rc, fill);
  DeleteObject(fill);
  FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0x403A3A);
  HGDIOBJ old = SelectObject(dc, TooltipState.font);
  RECT text = {rc.left + Dpx(8), rc.top + Dpx(5), rc.right - Dpx(8), rc.bottom - Dpx(5)};
  UINT format = TooltipState.wrapped ? (DT_EDITCONTROL | DT_NOPREFIX | DT_WORDBREAK) : (DT_NOPREFIX | DT_SINGLELINE);
  DrawTextW(dc, TooltipState.text.c_str(), static_cast<int>(TooltipState.text.size()), &text, format);
  SelectObject(dc, old);
  EndPaint(window, &ps);
  return 0;
}

void UpdateHoverIntentTimer() {
  if (!MainWindow) return;
  TooltipRecord& t = TooltipState;
  const PanelAnimationRecord& a = PanelAnimation;
  std::wstring hint = SearchHintText();
  // Once the hint differs from the clicked one the pointer has left that button, and coming back
  // to it may show the tooltip again.
  if (!t.clickedHint.empty() && hint != t.clickedHint) t.clickedHint.clear();
  if (!hint.empty() && hint == t.clickedHint) {
    if (t.hintMode) HideTooltip();
    KillHoverTimer();
    return;
  }
  if (!hint.empty()) {
    // This runs after every paint, so a wait already begun must not be restarted, or steady
    // repainting would keep putting the tooltip off.
    if (!t.hintMode) {
      HideTooltip();
      KillHoverTimer();
      t.hintMode = true;
      StartHoverTimer();
    }
    return;
  }
  if (t.hintMode) {
    HideTooltip();
    KillHoverTimer();
  }
  if (PeekKind() != 0 && a.DrawerReveal > 0.5) {
    POINT pt = {};
    GetCursorPos(&pt);
    ScreenToClient(MainWindow, &pt);
    // With -2 the search goes on to tabs and list rows. Any other result ends inside this block,
    // so nothing under the card gets a tooltip.
    if (HitTestPeekRow(pt.x, pt.y) != -2) {
      int button = HitTestPeekButton(pt.x, pt.y);
      // Moving to another button, or to a part of the card without one, lifts the ban on the
      // clicked button.
      if (button != t.clickedPeekButton) t.clickedPeekButton = -1;
      if (button >= 0 && button == t.clickedPeekButton) {
        if (t.peekButton >= 0) HideTooltip();
        KillHoverTimer();
        return;
      }
      if (button >= 0) {
        if (button != t.peekButton) {
          HideTooltip();
          KillHoverTimer();
          t.peekButton = button;
          StartHoverTimer();
        }
        return;
      }
      if (t.peekButton >= 0) {
        HideTooltip();
        KillHoverTimer();
      }
      int row = HitTestPeekRow(pt.x, pt.y);
      if (row < 0 || !PeekNameCut(row) || MenuOpen || FilesDraggedOver) {
        if (t.peekRowPending || t.peekRow >= 0 || t.listRow >= 0) {
          HideTooltip();
          KillHoverTimer();
        }
      } else if (!(t.peekRowPending && t.peekRow == row)) {
        // Hiding first matters: HideTooltip resets peekRow and peekRowPending, and would wipe the
        // new target if it ran after the assignments.
        HideTooltip();
        KillHoverTimer();
        t.peekRowPending = true;
        t.peekRow = row;
        StartHoverTimer();
      }
      return;
    }
  }
  int row = HoverState.hoveredRow;
  // While the strip or the drawer still slides, what lies under the pointer changes by itself, so
  // tabs and list rows wait for both to reach their targets.
  bool resting = a.StripReveal == a.StripTarget && a.DrawerReveal == a.DrawerTarget;
  // A tab whose name is cut offers it whole.
  int tab = HoverState.hoveredTab;
  if (resting && a.StripReveal >= 1 && tab >= 0 && !MenuOpen && !FilesDraggedOver && !PointerState.TabDragActive &&
      TabNameCut(tab)) {
    if (t.tab == tab) return;
    HideTooltip();
    KillHoverTimer();
    t.tab = tab;
    StartHoverTimer();
    return;
  }
  // The timer needs no stop here: both ways on from this point kill it, since HideTooltip has also
  // reset listRow.
  if (t.tab >= 0) HideTooltip();
  if (resting && a.DrawerReveal > 0.5 && row >= 0 && RowNameCut(row) && !MenuOpen && !FilesDraggedOver) {
    if (t.listRow == row) return;
    HideTooltip();
    KillHoverTimer();
    StartHoverTimer();
    return;
  }
  // A peek button's tooltip goes with its peek.
  if (t.listRow >= 0 || t.peekRowPending || t.peekButton >= 0) HideTooltip();
  KillHoverTimer();
}

void DismissTooltipOnPress() {
  TooltipRecord& t = TooltipState;
  // What was pressed is noted before HideTooltip, which clears hintMode and peekButton. List rows,
  // peek rows and tabs are not affected by a press here.
  if (t.hintMode) t.clickedHint = SearchHintText();
  if (t.peekButton >= 0) t.clickedPeekButton = t.peekButton;
  if (t.hintMode || t.peekButton >= 0) {
    HideTooltip();
    KillHoverTimer();
  }
}
