// Colours and shapes of the panel.
#pragma once

// Computes the panel's accent and tint from the desktop wallpaper.
void AccentFromWallpaper();
