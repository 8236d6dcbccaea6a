// The drawer's tooltip window (class "CaskelTip") and its hover delay.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

const unsigned TIMER_HOVER_TIP = 5;  // 140 ms hover delay

struct TooltipRecord {
  HWND window = nullptr;  // created on first use, never destroyed
  HFONT font = nullptr;
  std::wstring text;
  bool wrapped = false;
  int32_t listRow = -1;
  bool peekRowPending = false;
  int32_t peekRow = -1;
  int32_t peekButton = -1;
  bool hintMode = false;
  // What was clicked while its tooltip was up (a header button's hint, a peek button): no tooltip comes
  // back for it until the pointer leaves it.
  std::wstring clickedHint;
  int32_t clickedPeekButton = -1;
  int32_t tab = -1;  // tab whose cut name's tooltip is waiting or on show
};
extern TooltipRecord TooltipState;

// Shows the text near the pointer, off `avoid` (screen coordinates) when given; nothing without
// MainWindow or with an empty text.
void ShowTooltip(const std::wstring& text, const RECT* avoid = nullptr);
void HideTooltip();
// Starts, keeps or kills the hover delay; called after every paint.
void UpdateHoverIntentTimer();
// The peek card's rectangle changed: a tooltip not of the card moves off it, or hides.
void KeepTooltipOffPeek();
// A press of the pointer: the tooltip of what it pressed goes, and does not come back while the
// pointer stays on it.
void DismissTooltipOnPress();
LRESULT CALLBACK TooltipWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
