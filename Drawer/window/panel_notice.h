// The panel's notice: one short box at the foot of the open drawer saying what failed and why. It
// goes by itself after a while, on the next click, key or wheel, and when the drawer closes.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "Drawer/core/failure_notice.h"
#include "Drawer/window/drawing_kit.h"
#include "Drawer/window/panel_layout.h"

const unsigned TIMER_NOTICE = 11;
const UINT kNoticeShowMs = 8000;

struct PanelNoticeState {
  NoticeText text;
  int tab = -1;  // the drawer it belongs to
};
extern PanelNoticeState PanelNotice;

// The texts in the user's language.
NoticeLocalize UiNoticeLocalize();
// Shows the notice (logged as "notice: HEADLINE | REASON") and repaints.
void ShowPanelNotice(const NoticeText& text);
// The notice of a failed open or reveal of `path`.
void ShowFailureNotice(FailedAction action, uint32_t error, const std::wstring& path);
// Takes it away (repainting when one was shown).
void ClearPanelNotice();
void OnNoticeTimer(HWND window);

// Drawn over the foot of the body's list, inside the body's clip.
struct BodyFrame;
void PaintPanelNotice(DrawSurface& surface, const PanelLayout& l, const BodyFrame& b);
// The notice's box as last drawn (empty when none).
extern RECT PanelNoticeRect;
