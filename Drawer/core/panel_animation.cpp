/*
 * Defines the single animation record that the panel controller steps.
 */
#include "Drawer/core/panel_animation.h"

PanelAnimationRecord PanelAnimation;
