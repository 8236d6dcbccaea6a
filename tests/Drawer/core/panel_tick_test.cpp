// The panel's movements step by step: reveal, morph, rest and close.
#include <gtest/gtest.h>

#include "Drawer/core/panel_tick.h"
#include "Drawer/window/panel_layout.h"

namespace {

TickInputs Tab(int top, int desired, int maxHeight = 700) {
  TickInputs in;
  in.tabValid = true;
  in.tabTop = top;
  in.desiredHeight = desired;
  in.maxHeight = maxHeight;
  return in;
}

// Ticks until the step reports rest; returns the number of moving ticks (the last tick rests).
int TicksToRest(PanelAnimationRecord& a, const TickInputs& in, TickOutcome* rest) {
  for (int n = 0; n < 100; ++n) {
    TickOutcome o = AnimateStep(a, in);
    if (o != kTickMoving) {
      *rest = o;
      return n;
    }
  }
  *rest = kTickMoving;
  return -1;
}

TEST(AnimateStep, OpeningFromClosedMovesUntilRevealAndMorphAreDone) {
  PanelAnimationRecord a;
  a.StripTarget = a.DrawerTarget = 1;
  a.PanelTop = 100;  // OpenDrawer placed the panel at its tab
  a.PanelHeight = 300;
  TickOutcome rest;
  // The first tick starts a morph (MorphEnd was 0,0) and stops there; 14 morph ticks then outlast the
  // drawer's 7 reveal ticks.
  int moving = TicksToRest(a, Tab(100, 300), &rest);
  EXPECT_EQ(rest, kTickRestOpen);
  EXPECT_EQ(moving, 14);
  EXPECT_EQ(a.StripReveal, 1);
  EXPECT_EQ(a.DrawerReveal, 1);
  EXPECT_EQ(a.PanelTop, 100);
  EXPECT_EQ(a.PanelHeight, 300);
  EXPECT_EQ(a.SessionMaxHeight, 300);
}

TEST(AnimateStep, StripAloneTakesSixTicksAndClosingEndsClosed) {
  PanelAnimationRecord a;
  a.StripTarget = 1;
  TickOutcome rest;
  EXPECT_EQ(TicksToRest(a, TickInputs(), &rest), 6);
  EXPECT_EQ(rest, kTickRestClosed);  // no drawer target: the window may shrink, CurrentTab goes -1
  EXPECT_EQ(a.StripReveal, 1);

  // Closing an open drawer: the drawer's 7 ticks with the tab still valid, then the rest check closes.
  PanelAnimationRecord b;
  b.StripReveal = b.DrawerReveal = 1;
  b.PanelTop = b.MorphEndTop = 100;
  b.PanelHeight = b.MorphEndHeight = 300;
  b.MorphProgress = 1;
  b.SessionMaxHeight = 0;
  TickInputs in = Tab(100, 300);
  int n = TicksToRest(b, in, &rest);
  EXPECT_EQ(rest, kTickRestClosed);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(b.DrawerReveal, 0);
  EXPECT_EQ(b.StripReveal, 0);
}

TEST(AnimateStep, WithoutAValidTabTheDrawerRevealOnlyMoves) {
  PanelAnimationRecord a;
  a.DrawerReveal = 0.5;
  a.DrawerTarget = 0;
  EXPECT_EQ(AnimateStep(a, TickInputs()), kTickMoving);
  EXPECT_DOUBLE_EQ(a.DrawerReveal, 0.35);
  EXPECT_EQ(a.MorphProgress, 0);  // no morph without a tab
}

TEST(AnimateStep, SwitchingDrawersMorphsOverFourteenTicksWithSmoothstep) {
  PanelAnimationRecord a;
  a.StripReveal = a.DrawerReveal = 1;
  a.StripTarget = a.DrawerTarget = 1;
  a.PanelTop = a.MorphEndTop = 100;
  a.PanelHeight = a.MorphEndHeight = 300;
  a.MorphProgress = 1;
  a.SessionMaxHeight = 300;
  TickInputs to = Tab(400, 200);
  EXPECT_EQ(AnimateStep(a, to), kTickMoving);
  double p = 1.0 / 14, s = p * p * (3 - 2 * p);
  EXPECT_DOUBLE_EQ(a.PanelTop, 100 + 300 * s);
  // The session keeps the taller height: 300, not 200.
  EXPECT_EQ(a.MorphEndHeight, 300);
  TickOutcome rest;
  EXPECT_EQ(TicksToRest(a, to, &rest), 13);
  EXPECT_EQ(rest, kTickRestOpen);
  EXPECT_EQ(a.PanelTop, 400);
}

TEST(AnimateStep, GrowingContentMorphsTallerAndShrinkingKeepsTheHeight) {
  PanelAnimationRecord a;
  a.StripReveal = a.DrawerReveal = 1;
  a.StripTarget = a.DrawerTarget = 1;
  a.PanelTop = a.MorphEndTop = 100;
  a.PanelHeight = a.MorphEndHeight = 300;
  a.MorphProgress = 1;
  a.SessionMaxHeight = 300;
  TickOutcome rest;
  TicksToRest(a, Tab(100, 420), &rest);
  EXPECT_EQ(a.PanelHeight, 420);
  EXPECT_EQ(a.SessionMaxHeight, 420);
  EXPECT_EQ(TicksToRest(a, Tab(100, 250), &rest), 0);  // nothing to morph: at rest at once
  EXPECT_EQ(a.PanelHeight, 420);
  TicksToRest(a, Tab(100, 900, 500), &rest);  // never past the maximum
  EXPECT_EQ(a.PanelHeight, 500);
}

}  // namespace
