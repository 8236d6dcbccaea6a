// The hover preview card: placement next to the hovered tab, the grow-in and the glide, painting
// with a live DWM thumbnail or the last capture or the icon, and the caption tip.
#include <algorithm>
#include <string>

#include "tabsbar/bar_config.h"
#include "tabsbar/bar_painter.h"
#include "tabsbar/bar_preview.h"
#include "tabsbar/bar_preview_rules.h"
#include "tabsbar/bar_state.h"
#include "tabsbar/window_list.h"
#include "tabsbar/window_query.h"

namespace {

// Drives one reusable card window and its caption tip, with all state held in Preview. ShowPreview
// resolves a row to a window, works out size and place, and starts either the grow-in of a hidden
// card or a glide of a visible one; timers on BarWindow then reach OnPreviewTimer, which advances
// the animations and the tip. While live is set the picture is a DWM thumbnail, otherwise
// PaintCard draws the stored capture or the icon. HidePreview clears the target and thumbnail but
// keeps the windows for the next show.
struct PreviewState {
  HWND previewWindow = nullptr;
  bool shown = false;
  HWND target = nullptr;
  bool live = false;
  HTHUMBNAIL thumbnail = nullptr;
  // Final screen rectangle of the card; both animations head for it, so it is set before their
  // timers start.
  RECT targetRect = {};
  // Last grow frame drawn: 0 right after a fresh show, 9 once growth has ended or been cut short
  // by a glide.
  int growStep = 9;
  bool gliding = false;
  ULONGLONG glideStart = 0;
  double glideFrom[2] = {};
  double glidePos[2] = {};
  // Kept when a running glide gets a new destination, and zeroed when a glide starts from rest.
  double glideVel[2] = {};
  std::wstring caption;
  // Set when the caption is wider than its place in the strip; ShowTip does nothing without it.
  bool captionCut = false;
  HWND tipWindow = nullptr;
  bool tipShown = false;
  int tipAlpha = 0;
};

PreviewState Preview;

// The two sizes pass through Sp before use; kGlideMs is a duration in milliseconds.
const int kCardWidth = 236, kStrip = 30, kGlideMs = 340;

int CardW() { return Sp(kCardWidth); }
int Border() { return Sp(1); }
bool BottomBar() { return Bar.barPos != 0; }
// Zero counts as "not set", so a black accent also gets the fallback. COLORREF is laid out as
// 0x00BBGGRR, which makes the fallback a blue.
COLORREF Accent() { return Bar.accentColor ? Bar.accentColor : 0xD47800; }

void FillRectColor(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Client rectangles of the content area and the caption strip inside the border.
RECT ContentRect(int width, int height) {
  // The strip sits on the side away from the bar: on top for a bottom bar, at the bottom
  // otherwise. With a border of 1 and a strip of 30, a 236 by 180 card under a top bar has its
  // content at {1, 1, 235, 149}. StripRect must use the same split, or the two areas overlap or
  // leave a gap.
  int g = Border(), s = Sp(kStrip);
  if (BottomBar()) return {g, g + s, width - g, height - g};
  return {g, g, width - g, height - g - s};
}

RECT StripRect(int width, int height) {
  int g = Border(), s = Sp(kStrip);
  if (BottomBar()) return {g, g, width - g, g + s};
  return {g, height - g - s, width - g, height - g};
}

// Ends only a tip that is already up. A tip still waiting for its delay is stopped by killing
// BAR_TIMER_TIP_DELAY, which callers do separately when they need it.
void StopTip() {
  if (!Preview.tipShown) return;
  KillTimer(BarWindow, BAR_TIMER_TIP_FADE);
  if (Preview.tipWindow) ShowWindow(Preview.tipWindow, SW_HIDE);
  Preview.tipShown = false;
}

void UnregisterThumbnail() {
  if (!Preview.thumbnail) return;
  Query.unregisterThumbnail(Preview.thumbnail);
  Preview.thumbnail = nullptr;
}

// The returned bitmap still belongs to Snapshots and must not be deleted here. On failure w and h
// are left untouched, so callers set them beforehand.
HBITMAP SnapshotOf(HWND window, int* w, int* h) {
  auto it = Snapshots.find(window);
  if (it == Snapshots.end()) return nullptr;
  BITMAP bm = {};
  if (!GetObjectW(it->second, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  *w = bm.bmWidth;
  *h = bm.bmHeight;
  return it->second;
}

void PaintCard(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  int width = client.right, height = client.bottom, g = Border();
  COLORREF accent = Accent();
  FillRectColor(dc, client, BlendBarColor(Bar.barColor, accent, 62));
  RECT inner = {g, g, width - g, height - g};
  FillRectColor(dc, inner, BlendBarColor(Bar.barColor, accent, 92));
  RECT strip = StripRect(width, height);
  RECT content = ContentRect(width, height);
  RECT line = BottomBar() ? RECT{g, strip.bottom, width - g, strip.bottom + Sp(1)}
                          : RECT{g, strip.top - Sp(1), width - g, strip.top};
  FillRectColor(dc, line, Bar.lineColor);

  // A live card needs no picture here, since DWM composes the thumbnail over the content area by
  // itself.
  if (Preview.target && !Preview.live) {
    int bw = 0, bh = 0;
    if (HBITMAP bitmap = SnapshotOf(Preview.target, &bw, &bh)) {
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, bitmap);
      SetStretchBltMode(dc, HALFTONE);
      // HALFTONE stretching needs the brush origin set again afterwards, or the brush can be
      // misaligned.
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchBlt(dc, content.left, content.top, content.right - content.left, content.bottom - content.top, source, 0,
                 0, bw, bh, SRCCOPY);
      // The capture has to leave this DC before the DC goes, because a bitmap can be selected into
      // only one DC at a time and Snapshots keeps it for further paints.
      SelectObject(source, old);
      DeleteDC(source);
    } else if (HICON icon = GetWindowIcon(Preview.target)) {
      int size = Sp(56);
      int x = (content.left + content.right - size) / 2, y = (content.top + content.bottom - size) / 2;
      DrawIconEx(dc, x, y, icon, size, size, 0, nullptr, DI_NORMAL);
    }
  }

  // The caption strip, drawn off-screen and copied.
  int sw = strip.right - strip.left, sh = strip.bottom - strip.top;
  if (sw > 0 && sh > 0) {
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP surface = CreateCompatibleBitmap(dc, sw, sh);
    if (memory && surface) {
      HGDIOBJ oldBitmap = SelectObject(memory, surface);
      FillRectColor(memory, RECT{0, 0, sw, sh}, Bar.barColor);
      HICON icon = Preview.target ? GetWindowIcon(Preview.target) : nullptr;
      int is = Sp(16);
      if (icon) DrawIconEx(memory, Sp(8), (sh - is) / 2, icon, is, is, 0, nullptr, DI_NORMAL);
      // The title is read again on each paint, while the tip shows the text that ShowPreview
      // stored in Preview.caption.
      std::wstring caption = Preview.target ? GetWindowCaption(Preview.target) : std::wstring();
      HGDIOBJ oldFont = SelectObject(memory, Bar.fontNormal ? static_cast<HGDIOBJ>(Bar.fontNormal)
                                                            : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(memory, TRANSPARENT);
      SetTextColor(memory, Bar.textColor);
      // The insets are margin, icon, gap and right margin. ShowPreview subtracts the same amounts
      // to decide whether the caption is cut, so both places must change together.
      RECT text = {Sp(8) + is + Sp(8), 0, sw - Sp(8), sh};
      DrawTextW(memory, caption.c_str(), static_cast<int>(caption.size()), &text,
                DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
      SelectObject(memory, oldFont);
      BitBlt(dc, strip.left, strip.top, sw, sh, memory, 0, 0, SRCCOPY);
      SelectObject(memory, oldBitmap);
    }
    // Either creation may have failed alone, so each object is released on its own check.
    if (surface) DeleteObject(surface);
    if (memory) DeleteDC(memory);
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      RECT r;
      GetClientRect(window, &r);
      // The region leaves out its right and bottom edges, hence the added 1. After a successful
      // SetWindowRgn the system owns the region, so it is deleted only on failure.
      HRGN region = CreateRoundRectRgn(0, 0, r.right + 1, r.bottom + 1, 2 * Sp(4), 2 * Sp(4));
      if (region && !SetWindowRgn(window, region, TRUE)) DeleteObject(region);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reporting the background as erased avoids flicker; PaintCard fills the whole client area
      // itself.
      return 1;
    case WM_PAINT:
      PaintCard(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK TipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT r;
  GetClientRect(window, &r);
  COLORREF accent = Accent();
  FillRectColor(dc, r, BlendBarColor(0xFFFFFF, accent, 80));
  HGDIOBJ oldFont =
      SelectObject(dc, Bar.fontNormal ? static_cast<HGDIOBJ>(Bar.fontNormal) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, BlendBarColor(0x000000, accent, 80));
  // These margins match the 2 * Sp(8) and 2 * Sp(4) that ShowTip adds to the measured text.
  RECT text = {r.left + Sp(8), r.top + Sp(4), r.right - Sp(8), r.bottom - Sp(4)};
  // A caption wider than the work area ends in an ellipsis.
  DrawTextW(dc, Preview.caption.c_str(), static_cast<int>(Preview.caption.size()), &text,
            DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);
  EndPaint(window, &ps);
  return 0;
}

bool RegisterPopupClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  // A class that is already registered counts as success, so a retry after a failed window
  // creation still works.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
  wc.cbSize = sizeof(wc);
  wc.style = CS_DROPSHADOW;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

// Creates the card once, hidden and owned by the bar. WS_EX_TRANSPARENT together with
// WS_EX_LAYERED lets mouse input fall through to what lies beneath, and WS_EX_NOACTIVATE keeps the
// card from taking the focus. A layered window does not appear until its attributes are set, which
// is why the alpha is given here.
bool EnsureCard() {
  if (Preview.previewWindow) return true;
  if (!RegisterPopupClass(L"LumvexPreviewWindow", PreviewWndProc)) return false;
  Preview.previewWindow = CreateWindowExW(
      WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_TOPMOST, L"LumvexPreviewWindow",
      L"", WS_POPUP, 0, 0, CardW(), Sp(160), BarWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!Preview.previewWindow) return false;
  SetLayeredWindowAttributes(Preview.previewWindow, 0, 255, LWA_ALPHA);
  return true;
}

void SetCardAlpha(int alpha) { SetLayeredWindowAttributes(Preview.previewWindow, 0, static_cast<BYTE>(alpha), LWA_ALPHA); }

// Measures with the same font choice as the painting code; a different font would make the cut
// test and the tip width wrong.
SIZE MeasureCaption(const std::wstring& text) {
  SIZE size = {};
  HDC screen = GetDC(nullptr);
  HGDIOBJ old =
      SelectObject(screen, Bar.fontNormal ? static_cast<HGDIOBJ>(Bar.fontNormal) : GetStockObject(DEFAULT_GUI_FONT));
  GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size;
}

RECT WorkAreaOfBar() {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(BarWindow, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

RECT MonitorOfBar() {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(BarWindow, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcMonitor;
}

void ShowTip() {
  if (!Preview.shown || !Preview.captionCut || !Preview.previewWindow || Preview.caption.empty()) return;
  if (!Preview.tipWindow) {
    if (!RegisterPopupClass(L"LumvexTipWindow", TipWndProc)) return;
    Preview.tipWindow = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                        L"LumvexTipWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    if (!Preview.tipWindow) return;
    SetLayeredWindowAttributes(Preview.tipWindow, 0, 0, LWA_ALPHA);
  }
  SIZE text = MeasureCaption(Preview.caption);
  int w = text.cx + 2 * Sp(8), h = text.cy + 2 * Sp(4), g = Border();
  RECT card;
  GetWindowRect(Preview.previewWindow, &card);
  RECT work = WorkAreaOfBar();
  // The tip starts level with the strip's icon, then is fitted between the left and right edges of
  // the work area.
  TipSpan span = ClampTipSpan(card.left + g + Sp(8), w, work.left, work.right);
  int x = span.x;
  w = span.width;
  // The vertical sum is simply the card's bottom edge. With Sp(2) at 2 and a border of 1, a card
  // ending at 200 puts the tip at 201.
  int below = card.top + (card.bottom - card.top) + Sp(2) - g;
  int y = BottomBar() ? card.top + g - h - Sp(2) : below;
  // A tip above the card that would touch or cross the top of the work area goes below the card
  // instead.
  if (y <= work.top + 1) y = below;
  SetWindowPos(Preview.tipWindow, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
  // A visible tip is only moved and repainted, so its fade does not restart. A hidden one goes
  // back to alpha 0 before it is shown, otherwise it would flash at the strength of its last use.
  if (IsWindowVisible(Preview.tipWindow)) {
    InvalidateRect(Preview.tipWindow, nullptr, TRUE);
  } else {
    SetLayeredWindowAttributes(Preview.tipWindow, 0, 0, LWA_ALPHA);
    ShowWindow(Preview.tipWindow, SW_SHOWNOACTIVATE);
    Preview.tipAlpha = 0;
    SetTimer(BarWindow, BAR_TIMER_TIP_FADE, 16, nullptr);
  }
  Preview.tipShown = true;
}

void TipFadeStep() {
  if (!Preview.tipShown || !Preview.tipWindow || !IsWindowVisible(Preview.tipWindow)) {
    KillTimer(BarWindow, BAR_TIMER_TIP_FADE);
    return;
  }
  Preview.tipAlpha += 12;
  // Alpha rises by 12 a tick: after 17 ticks it is 204, and the 18th reaches 216, which is capped
  // at 215 and ends the timer. The tip therefore stays slightly see-through.
  if (Preview.tipAlpha > 214) {
    Preview.tipAlpha = 215;
    KillTimer(BarWindow, BAR_TIMER_TIP_FADE);
  }
  SetLayeredWindowAttributes(Preview.tipWindow, 0, static_cast<BYTE>(Preview.tipAlpha), LWA_ALPHA);
}

// Runs frames 1 to 9 of the grow-in and stops its timer at the ninth. The thumbnail's destination
// does not follow the window's size, so it is fitted again after each resize.
void GrowStep() {
  if (!Preview.shown || !Preview.previewWindow) {
    KillTimer(BarWindow, BAR_TIMER_PREVIEW_GROW);
    return;
  }
  int n = Preview.growStep + 1;
  const RECT& t = Preview.targetRect;
  GrowFrame frame = GrowInFrame({t.left, t.top, t.right, t.bottom}, n);
  Preview.growStep = n > 8 ? 9 : n;
  if (n > 8) KillTimer(BarWindow, BAR_TIMER_PREVIEW_GROW);
  SetWindowPos(Preview.previewWindow, nullptr, frame.rect.left, frame.rect.top, frame.rect.right - frame.rect.left,
               frame.rect.bottom - frame.rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SetCardAlpha(frame.alpha);
  UpdatePreviewThumbnail();
}

// Moves the card by elapsed time rather than by tick count, so late timer messages do not lengthen
// the glide: 170 ms gives t = 0.5. From 340 ms on, t is 1 and the timer ends. Only the position
// changes, because ShowPreview has already given the card its new size.
void GlideStep() {
  if (!Preview.shown || !Preview.previewWindow || !Preview.gliding) {
    Preview.gliding = false;
    KillTimer(BarWindow, BAR_TIMER_PREVIEW_GLIDE);
    return;
  }
  ULONGLONG elapsed = GetTickCount64() - Preview.glideStart;
  double t = std::min(1.0, static_cast<double>(elapsed) / kGlideMs);
  double to[2] = {static_cast<double>(Preview.targetRect.left), static_cast<double>(Preview.targetRect.top)};
  if (elapsed >= static_cast<ULONGLONG>(kGlideMs)) {
    Preview.gliding = false;
    KillTimer(BarWindow, BAR_TIMER_PREVIEW_GLIDE);
    t = 1.0;
  }
  for (int axis = 0; axis < 2; ++axis) {
    GlideAxis a = GlideAxisAt(Preview.glideFrom[axis], to[axis], Preview.glideVel[axis], t);
    Preview.glidePos[axis] = a.pos;
    Preview.glideVel[axis] = a.vel;
  }
  SetWindowPos(Preview.previewWindow, nullptr, static_cast<int>(Preview.glidePos[0] + 0.5),
               static_cast<int>(Preview.glidePos[1] + 0.5), 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

}  // namespace

void UpdatePreviewThumbnail() {
  if (!Preview.thumbnail || !Preview.previewWindow) return;
  RECT client;
  GetClientRect(Preview.previewWindow, &client);
  RECT dest = ContentRect(client.right, client.bottom);
  // During growth or with small metrics there may be no content area; the thumbnail then keeps its
  // earlier properties.
  if (dest.right - dest.left <= 0 || dest.bottom - dest.top <= 0) return;
  DWM_THUMBNAIL_PROPERTIES props = {};
  props.dwFlags = DWM_TNP_RECTDESTINATION | DWM_TNP_OPACITY | DWM_TNP_VISIBLE | DWM_TNP_SOURCECLIENTAREAONLY;
  props.rcDestination = dest;
  props.opacity = 255;
  props.fVisible = TRUE;
  // The whole source window is shown, frame included, in line with ShowPreview taking the
  // proportions from the frame bounds.
  props.fSourceClientAreaOnly = FALSE;
  Query.updateThumbnail(Preview.thumbnail, &props);
}

bool PreviewShown() { return Preview.shown; }

void HidePreview(const char* reason) {
  // Reset ahead of the early return, so the hovered row is forgotten even when no card is up.
  BarUi.previewRow = -1;
  if (!Preview.shown && !Preview.thumbnail && !Preview.target) return;
  BarLog("preview hide (%s)", reason ? reason : "");
  KillTimer(BarWindow, BAR_TIMER_PREVIEW_GROW);
  KillTimer(BarWindow, BAR_TIMER_PREVIEW_GLIDE);
  Preview.gliding = false;
  if (Preview.previewWindow) ShowWindow(Preview.previewWindow, SW_HIDE);
  StopTip();
  KillTimer(BarWindow, BAR_TIMER_TIP_DELAY);
  UnregisterThumbnail();
  Preview.target = nullptr;
  Preview.shown = false;
}

// Shows the card for a row, or moves or retargets the one on screen. A row without a usable window
// or tab rectangle hides the card instead. A repeated call for the same target at the same size
// keeps its thumbnail, caption and capture, and only corrects the position.
void ShowPreview(int row) {
  if (row < 0 || row >= static_cast<int>(Rows.size())) {
    HidePreview("bad-idx");
    return;
  }
  const TabRow& tab = Rows[row];
  HWND target = tab.rep >= 0 && tab.rep < static_cast<int>(WindowList.size()) ? ToHwnd(WindowList[tab.rep].hwnd) : nullptr;
  if (!target || !IsWindow(target)) {
    HidePreview("target-gone");
    return;
  }
  if (!EnsureCard()) return;
  int W = CardW(), g = Border(), inner = W - 2 * g;
  bool live = !IsIconic(target) && IsWindowVisible(target);
  // A negative value means the height is still unknown. The live frame is tried first, then the
  // stored capture, and last a fixed Sp(96).
  int content = -1;
  RECT frame = {};
  if (live && Query.frameBounds(target, &frame)) content = ContentHeightFor(inner, frame.right - frame.left, frame.bottom - frame.top);
  if (content < 0) {
    int bw = 0, bh = 0;
    if (SnapshotOf(target, &bw, &bh)) content = ContentHeightFor(inner, bw, bh);
  }
  if (content < 0) content = Sp(96);
  int h = CardHeight(content, Sp(80), Sp(220), Sp(kStrip), g);

  // Laid out afresh because the tab's rectangle must match the current rows and scrolling; the
  // call may also clamp the scroll offset.
  std::vector<RECT> tabs = LayoutBarTabs(nullptr);
  if (row >= static_cast<int>(tabs.size())) {
    HidePreview("no-rect");
    return;
  }
  RECT bar;
  GetWindowRect(BarWindow, &bar);
  RECT work = WorkAreaOfBar(), monitor = MonitorOfBar();
  // Tab rectangles are relative to the bar, so its screen position is added. For a bar at 0 and a
  // tab from 300 to 460, the centre is 380 and a card 236 wide starts at 262 before clamping.
  int x = ClampCardX(bar.left + (tabs[row].left + tabs[row].right) / 2 - W / 2, W, work.left, work.right);
  int y = BottomBar() ? bar.top - Sp(2) - h : bar.bottom + Sp(2);
  // The vertical limits are those of the full monitor, whereas the horizontal ones come from the
  // work area.
  y = ClampCardY(y, h, monitor.top, monitor.bottom);

  RECT card = {};
  GetWindowRect(Preview.previewWindow, &card);
  // A card still at its smaller starting size fails this test and goes through the rebuild, which
  // cuts the growth short and gives it full size.
  bool sameSize = card.right - card.left == W && card.bottom - card.top == h;
  if (Preview.shown && Preview.target == target && !Preview.gliding && sameSize) {
    BarLog("preview move target=%p x=%d", static_cast<void*>(target), x);
    if (card.left != x || card.top != y) {
      // The tip was placed from the card's old position, so it is taken down before the card
      // moves.
      StopTip();
      SetWindowPos(Preview.previewWindow, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
    return;
  }

  BarLog("preview rebuild target=%p real=%d h=%d", static_cast<void*>(target), live ? 1 : 0, h);
  Preview.targetRect = {x, y, x + W, y + h};
  if (Preview.shown) {
    // Growth and glide both set the window's position, so one timer is stopped before the other
    // starts. Alpha goes straight to 255 because growth may have been stopped while the card was
    // still faint.
    KillTimer(BarWindow, BAR_TIMER_PREVIEW_GROW);
    Preview.growStep = 9;
    SetCardAlpha(255);
    bool wasGliding = Preview.gliding;
    // The glide begins where the window really is, so a new target in mid-glide causes no jump.
    Preview.glideFrom[0] = Preview.glidePos[0] = card.left;
    Preview.glideFrom[1] = Preview.glidePos[1] = card.top;
    if (!wasGliding) Preview.glideVel[0] = Preview.glideVel[1] = 0;
    Preview.glideStart = GetTickCount64();
    Preview.gliding = true;
    SetTimer(BarWindow, BAR_TIMER_PREVIEW_GLIDE, 16, nullptr);
  } else {
    KillTimer(BarWindow, BAR_TIMER_PREVIEW_GLIDE);
    Preview.gliding = false;
    Preview.growStep = 0;
    SetCardAlpha(0);
    // The first frame is 92 percent of full size, centred on the target. A 236 by 180 card starts
    // at 217 by 165, shifted by 9 and 7.
    int w92 = W * 92 / 100, h92 = h * 92 / 100;
    SetWindowPos(Preview.previewWindow, HWND_TOPMOST, x + (W - w92) / 2, y + (h - h92) / 2, w92, h92,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetTimer(BarWindow, BAR_TIMER_PREVIEW_GROW, 16, nullptr);
  }
  // Has to come before shown is set: the test tells a first show from a change of target, which
  // does not start this timer again.
  if (!Preview.shown) SetTimer(BarWindow, BAR_TIMER_RECHECK, 300, nullptr);
  Preview.shown = true;
  Preview.target = target;
  // The old tip and any pending delay must end before the caption is replaced, because the tip
  // paints from Preview.caption.
  StopTip();
  KillTimer(BarWindow, BAR_TIMER_TIP_DELAY);
  Preview.captionCut = false;
  Preview.caption = GetWindowCaption(target);
  // With Sp leaving values unchanged, 236 - 2 - 16 - 24 leaves 194 for the text, so a caption 200
  // wide is cut and gets a tip after 600 ms.
  if (W - 2 * g - Sp(16) - 3 * Sp(8) < MeasureCaption(Preview.caption).cx) {
    Preview.captionCut = true;
    SetTimer(BarWindow, BAR_TIMER_TIP_DELAY, 600, nullptr);
  }

  // The old thumbnail stays registered until the new one is in place or has failed; releasing it
  // first could leave the card empty for a moment.
  HTHUMBNAIL old = Preview.thumbnail;
  Preview.thumbnail = nullptr;
  if (live) {
    HTHUMBNAIL fresh = nullptr;
    if (SUCCEEDED(Query.registerThumbnail(Preview.previewWindow, target, &fresh)) && fresh) {
      Preview.thumbnail = fresh;
      UpdatePreviewThumbnail();
    } else {
      // When registration fails the card is treated as not live, so PaintCard supplies the
      // picture.
      live = false;
    }
    // A fresh capture for later and for systems without live thumbnails, where it is the picture.
    StartSnapshot(target);
  }
  Preview.live = live;
  if (old) Query.unregisterThumbnail(old);
  if (Preview.gliding) {
    // A gliding card takes its new size at once while its position still follows the glide. The
    // thumbnail fitted earlier used the old client size, so it is fitted again.
    SetWindowPos(Preview.previewWindow, nullptr, static_cast<int>(Preview.glidePos[0] + 0.5),
                 static_cast<int>(Preview.glidePos[1] + 0.5), W, h, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdatePreviewThumbnail();
  }
  InvalidateRect(Preview.previewWindow, nullptr, TRUE);
}

void RefreshPreviewTarget() {
  if (!Preview.shown || !Preview.target) return;
  if (!IsWindow(Preview.target) || FindListedWindow(Preview.target) < 0) {
    HidePreview("gone");
    return;
  }
  // A live thumbnail of a minimised or hidden window shows nothing: the card falls back to the last capture
  // or the icon, painted before the thumbnail goes so that it never flashes empty.
  if (Preview.live && (IsIconic(Preview.target) || !IsWindowVisible(Preview.target))) {
    // Cleared before the repaint, since PaintCard draws the capture or icon only when live is
    // false. UpdateWindow then paints at once instead of waiting for the message queue.
    Preview.live = false;
    if (Preview.previewWindow) {
      InvalidateRect(Preview.previewWindow, nullptr, TRUE);
      UpdateWindow(Preview.previewWindow);
    }
    UnregisterThumbnail();
  }
}

// A new capture matters only if the visible card shows that window. A live card changes over to
// the capture, which is painted before the thumbnail is released so no empty frame shows between
// them; any other card just repaints.
void OnSnapshotStored(HWND window) {
  if (!Preview.shown || Preview.target != window || !Preview.previewWindow) return;
  if (Preview.live) {
    Preview.live = false;
    InvalidateRect(Preview.previewWindow, nullptr, TRUE);
    UpdateWindow(Preview.previewWindow);
    UnregisterThumbnail();
  } else {
    InvalidateRect(Preview.previewWindow, nullptr, TRUE);
  }
}

void OnPreviewTimer(UINT_PTR id) {
  switch (id) {
    case BAR_TIMER_TIP_DELAY:
      // SetTimer repeats until it is killed, so the delay is stopped here to fire only once.
      KillTimer(BarWindow, BAR_TIMER_TIP_DELAY);
      ShowTip();
      break;
    case BAR_TIMER_TIP_FADE:
      TipFadeStep();
      break;
    case BAR_TIMER_PREVIEW_GROW:
      GrowStep();
      break;
    case BAR_TIMER_PREVIEW_GLIDE:
      GlideStep();
      break;
    default:
      break;
  }
}
