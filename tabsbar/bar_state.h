// Lumvex's process-wide state on the UI thread: settings, metrics, theme, fonts, the window list and rows.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tabsbar/bar_metrics.h"
#include "tabsbar/tab_rows.h"

// Posted to BarWindow, so the work runs on the thread that owns the window and not inside a hook
// callback. WM_BAR_WINDOWS_CHANGED carries the new foreground window in wParam, or 0 for other
// window events.
#define WM_BAR_AUTOHIDE_CHECK (WM_APP + 1)
#define WM_BAR_WINDOWS_CHANGED (WM_APP + 2)
#define WM_BAR_SNAPSHOT_READY (WM_APP + 4)

// Timer ids on BarWindow. Setting an id that is already running restarts that timer instead of
// adding another.
enum BarTimer {
  BAR_TIMER_REFRESH = 1,
  BAR_TIMER_HOVER = 2,
  BAR_TIMER_WHEEL_COMMIT = 3,
  BAR_TIMER_TIP_DELAY = 6,
  BAR_TIMER_TIP_FADE = 7,
  BAR_TIMER_AUTOHIDE = 8,
  BAR_TIMER_PREVIEW_GROW = 9,
  BAR_TIMER_PREVIEW_GLIDE = 10,
  BAR_TIMER_RECHECK = 11,
  BAR_TIMER_SWITCH_CHECK = 12,
  BAR_TIMER_LIST_CHECK = 13,
};

struct BarSettings {
  int tabHeight = 32;
  int maxTab = 240;
  int minTab = 110;
  int pad = 6;
  int revealEdge = 3;
  int hotGrow = 6;
  // 0 places the bar at the top, any other value at the bottom.
  int barPos = 0;
  int autoHide = 1;
  COLORREF storedBarColor = 0;
  COLORREF customColors[16] = {};
  // COLORREF holds blue in the high byte: 0xF8EBDF is red DF, green EB, blue F8.
  COLORREF barColor = 0xF8EBDF;
  COLORREF textColor = 0x1B1B1B, secondaryColor = 0x616161, lineColor = 0xD6CECA, arrowColor = 0x605A5A;
  float scale = 1.0f;
  int tabHeightPx = 32, padPx = 6, maxTabPx = 240, minTabPx = 110, closeZonePx = 18;
  // Set by PositionBar and used for painting; 0 until the first placement.
  int barWidth = 0;
  bool logEnabled = false;
  wchar_t logPath[260] = {};
  HFONT fontNormal = nullptr, fontSemibold = nullptr, fontBadge = nullptr;
  COLORREF accentColor = 0xD47800;
};

// activeRow and hoverRow index Rows, with -1 for none. A rebuild can shorten or reorder Rows, so
// they have to be checked again afterwards, as MoveRow does.
struct BarUiState {
  bool shown = false;
  bool menuOpen = false;
  int activeRow = -1;
  WindowHandle locatedWindow = 0;  // the window whose row the last locating refresh made active
  int hoverRow = -1;
  bool hoverClose = false;
  int previewRow = -1;
  int pressedRow = -1;
  int dropIndex = -1;
  bool dragging = false;
  bool dragCancelled = false;
  POINT pressPoint = {};
  int wheelRow = -1;
  DWORD lastClickTime = 0;
  int lastClickX = 0;
  int lastClickRow = -1;
  int scrollOffset = 0;
  bool overflow = false;
  // True from arming the 120 ms refresh until its timer fires; events in between share that
  // refresh.
  bool refreshPending = false;
  RECT loggedBarRect = {};
};

extern BarSettings Bar;
extern BarUiState BarUi;
extern HWND BarWindow;
extern std::vector<WindowEntry> WindowList;
extern std::vector<TabRow> Rows;
extern ActivationOrder Activation;
extern AppOrderList AppOrder;
extern WindowOrderList WindowOrder;
extern int FoldCounter;

// N sp with the bar's scale.
inline int Sp(int n) { return ScaleSp(n, Bar.scale); }

inline HWND ToHwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
inline WindowHandle ToHandle(HWND h) { return reinterpret_cast<WindowHandle>(h); }
