#include "Drawer/window/drawing_kit.h"

// Stand-in until the drawing kit lands.
void AccentFromWallpaper() {}
