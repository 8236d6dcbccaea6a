// The reveal values and the animated body rectangle of the drawer panel.
#pragma once

struct PanelAnimationRecord {
  double StripReveal = 0;  // 0 out .. 1 in
  int StripTarget = 0;
  double DrawerReveal = 0;
  int DrawerTarget = 0;
  double PanelTop = 0;  // client y of the animated body
  double PanelHeight = 0;
  double MorphStartTop = 0, MorphStartHeight = 0;
  double MorphEndTop = 0, MorphEndHeight = 0;
  double MorphProgress = 0;
  int SessionMaxHeight = 0;  // tallest body since the drawer opened
  bool AnimationTimerOn = false;
};

extern PanelAnimationRecord PanelAnimation;

// How far one tick moves the strip's and the drawer's reveal.
const double kStripStep = 0.17;
const double kDrawerStep = 0.15;
