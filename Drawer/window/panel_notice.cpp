/*
 * Holds one failure notice at a time in globals and draws it at the foot of the open drawer.
 * Showing a notice ties it to the current tab, starts a timer and repaints; the timer or a call to
 * clear it empties the state and repaints again. Painting also drops a notice whose tab is no
 * longer the open one, and records the box's rectangle anew on each pass.
 */
#include "Drawer/window/panel_notice.h"

#include <algorithm>

#include "Drawer/core/app_main.h"
#include "Drawer/core/drawer_log.h"
#include "Drawer/core/drawer_state.h"
#include "Drawer/core/locations.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/panel_window.h"
#include "Drawer/window/text_cache.h"
#include "Drawer/window/text_trim.h"
#include "Drawer/window/ui_fonts.h"
#include "common/ui_strings.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

PanelNoticeState PanelNotice;
RECT PanelNoticeRect = {};

namespace {

float PxF(const PanelLayout& l, int v) { return static_cast<float>(Px(l.m, v)); }

std::wstring NameOf(const std::wstring& path) {
  std::wstring name = LocationDisplayName(path);
  return name.empty() ? path : name;
}

}  // namespace

NoticeLocalize UiNoticeLocalize() {
  return [](const wchar_t* text) { return std::wstring(Localize(text)); };
}

void ShowPanelNotice(const NoticeText& text) {
  if (text.empty()) return;
  PanelNotice.text = text;
  PanelNotice.tab = CurrentTab;
  AppendLogLine(L"notice: " + text.headline + L" | " + text.reason);
  // Setting a timer with the same window and id replaces the running one, so a second notice gets
  // its full 8 seconds.
  if (MainWindow) SetTimer(MainWindow, TIMER_NOTICE, kNoticeShowMs, nullptr);
  RenderPanel();
}

void ShowFailureNotice(FailedAction action, uint32_t error, const std::wstring& path) {
  ShowPanelNotice(ActionFailedNotice(action, NameOf(path), error, UiNoticeLocalize()));
}

void ClearPanelNotice() {
  if (PanelNotice.text.empty()) return;
  // Emptied before the repaint, which would otherwise draw the notice again.
  PanelNotice = PanelNoticeState();
  PanelNoticeRect = RECT{};
  if (MainWindow) KillTimer(MainWindow, TIMER_NOTICE);
  RenderPanel();
}

void OnNoticeTimer(HWND window) {
  // Window timers repeat, and ClearPanelNotice returns early when no notice is left, so the timer
  // is stopped here first.
  KillTimer(window, TIMER_NOTICE);
  ClearPanelNotice();
}

void PaintPanelNotice(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b) {
  // Emptied up front so that the early returns below leave no rectangle of an earlier box behind.
  PanelNoticeRect = RECT{};
  if (PanelNotice.text.empty()) return;
  if (PanelNotice.tab != l.currentTab) {  // the drawer it spoke of closed
    // Drops the state by hand because ClearPanelNotice would start another render from inside this
    // one.
    PanelNotice = PanelNoticeState();
    if (MainWindow) KillTimer(MainWindow, TIMER_NOTICE);
    return;
  }
  const double d = b.drawer;
  const float pad = PxF(l, 10), line = PxF(l, 17);
  // b.s cancels out on the right: the box ends 10 px before b.right whatever the shift.
  const float x = PxF(l, 10) - b.s, w = b.right + b.s - PxF(l, 20);
  const float textX = x + pad + PxF(l, 12), room = w - pad - PxF(l, 12) - pad;
  if (room < PxF(l, 40)) return;
  TextWidth measure = [&surface](const std::wstring& t) { return MeasureTextWidth(surface, t, UiFonts.Regular11); };
  std::wstring head = TrimLineToWidth(PanelNotice.text.headline, room, 3, measure);
  LineBreak reason = BreakLineAtWidth(PanelNotice.text.reason, room, measure);
  // The reason gets two lines at most; what remains after the first is trimmed into the second.
  std::wstring second = reason.rest.empty() ? std::wstring() : TrimLineToWidth(reason.rest, room, 3, measure);
  int lines = 1 + (reason.first.empty() ? 0 : 1) + (second.empty() ? 0 : 1);
  const float h = pad * 2 - PxF(l, 4) + line * static_cast<float>(lines);
  const float y = b.top + b.h - PxF(l, 10) - h;
  RectF box(x, y, w, h);
  FillRoundRect(surface, box, PxF(l, 6), ToArgb(0xF7F2FF, Fade(246, d)));
  StrokeRoundRect(surface, box, PxF(l, 6), ToArgb(0x3A3AD0, Fade(150, d)), 1);
  // A warning mark: a small disc in the failure colour.
  const float dot = PxF(l, 7);
  FillRoundRect(surface, RectF(x + pad, y + pad - PxF(l, 2) + (line - dot) / 2, dot, dot), dot / 2,
                ToArgb(0x3A3AD0, Fade(235, d)));
  float ty = y + pad - PxF(l, 2);
  DrawTextCached(surface, head, UiFonts.Regular11, 0x26201E, Fade(255, d), RectF(textX, ty, room + 1, line), StringAlignmentNear,
                 StringTrimmingNone);
  for (const std::wstring* t : {&reason.first, &second}) {
    // Skipping empty lines must match the count above, or the text would leave the box.
    if (t->empty()) continue;
    ty += line;
    DrawTextCached(surface, *t, UiFonts.Regular11, 0x5A504C, Fade(235, d), RectF(textX, ty, room + 1, line),
                   StringAlignmentNear, StringTrimmingNone);
  }
  // Adds back the b.s taken off x for drawing.
  PanelNoticeRect = RECT{static_cast<LONG>(x + b.s), static_cast<LONG>(y), static_cast<LONG>(x + b.s + w),
                         static_cast<LONG>(y + h)};
}
