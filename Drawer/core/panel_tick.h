// One step of the panel's movements: the strip and drawer reveals and the body's size morph.
// Plain arithmetic over PanelAnimationRecord; the caller owns the timer and the repaint.
#pragma once
#include "Drawer/core/panel_animation.h"

// What the step needs of the open drawer (ignored when tabValid is false).
struct TickInputs {
  bool tabValid = false;  // CurrentTab is a valid index
  int tabTop = 0;         // TabTop(CurrentTab)
  int desiredHeight = 0;  // DesiredPanelHeight(CurrentTab)
  int maxHeight = 0;      // PanelMaxHeight(H, CurrentTab)
  int roomTop = 0, roomBottom = 0;  // the body stays between them (BodyTopFor; roomBottom 0: at its tab)
};

enum TickOutcome {
  kTickMoving,      // repaint, keep the timer running
  kTickRestOpen,    // repaint, kill the timer; a drawer is open and at rest
  kTickRestClosed,  // repaint, kill the timer, CurrentTab becomes -1 and the window is re-placed
};

TickOutcome AnimateStep(PanelAnimationRecord& a, const TickInputs& in);
