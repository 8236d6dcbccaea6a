/*
 * Computes one animation step from the record and the measured inputs, returning whether more
 * steps are needed. The reveals move linearly, while the body's place and height follow an eased
 * morph. A changed destination restarts that morph from wherever the body now stands, so it never
 * jumps back.
 */
#include "Drawer/core/panel_tick.h"

#include <algorithm>

#include "Drawer/core/panel_animation.h"
#include "Drawer/window/panel_layout.h"

namespace {

const double kMorphStep = 1.0 / 14;

// Moves value one step toward target (0 or 1); true when it moved.
bool StepToward(double& value, int target, double step) {
  // Exact comparison works because clamping lands on the target: seven steps of 0.15 pass 1 and
  // are cut to it.
  if (value == target) return false;
  value += target > value ? step : -step;
  value = std::clamp(value, 0.0, 1.0);
  return true;
}

void ApplyEasedStep(PanelAnimationRecord& a, double top, double height) {
  double p = a.MorphProgress;
  // Slow at both ends: p of 0.25 gives about 0.16, 0.5 gives 0.5, and 1 gives exactly 1.
  double s = p * p * (3 - 2 * p);
  a.PanelTop = a.MorphStartTop + (top - a.MorphStartTop) * s;
  a.PanelHeight = a.MorphStartHeight + (height - a.MorphStartHeight) * s;
}

}  // namespace

TickOutcome AnimateStep(PanelAnimationRecord& a, const TickInputs& in) {
  bool moved = StepToward(a.StripReveal, a.StripTarget, kStripStep);
  if (StepToward(a.DrawerReveal, a.DrawerTarget, kDrawerStep)) {
    if (!in.tabValid) return kTickMoving;
    moved = true;
  }
  if (in.tabValid) {
    // While closing, the tallest height no longer grows.
    if (a.DrawerTarget == 1) {
      a.SessionMaxHeight = std::max(a.SessionMaxHeight, std::min(in.desiredHeight, in.maxHeight));
    }
    int rest = PanelHeightFor(in.desiredHeight, in.maxHeight, a.SessionMaxHeight);
    double top = BodyTopFor(in.tabTop, rest, in.roomTop, in.roomBottom);
    double height = rest;
    if (top != a.MorphEndTop || height != a.MorphEndHeight) {
      a.MorphEndTop = top;
      a.MorphEndHeight = height;
      a.MorphStartTop = a.PanelTop;
      a.MorphStartHeight = a.PanelHeight;
      a.MorphProgress = kMorphStep;
      ApplyEasedStep(a, top, height);
      return kTickMoving;
    }
    // A finished morph still rewrites the place, so it matches the destination exactly.
    if (a.MorphProgress >= 1) {
      a.PanelTop = top;
      a.PanelHeight = height;
    } else {
      // Fourteen sums of 1/14 fall a hair short of 1 in doubles; that still counts as the last step.
      a.MorphProgress += kMorphStep;
      if (a.MorphProgress > 1 - 1e-9) a.MorphProgress = 1;
      ApplyEasedStep(a, top, height);
      return kTickMoving;
    }
  }
  if (moved) return kTickMoving;
  return a.DrawerTarget == 1 ? kTickRestOpen : kTickRestClosed;
}
