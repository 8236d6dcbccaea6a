// The drawer's tooltip window and its hover delay.
#pragma once

// Starts, keeps or kills the hover delay; called after every paint.
void UpdateHoverIntentTimer();
