// Lumvex's single instance by replacement.
#pragma once

// False when a running bar neither closed nor could be ended: this start gives up.
bool ReplaceRunningBar();
