// Lumvex's single instance by replacement.
#pragma once

// False when this start gives up: a running bar neither closed nor could be ended, or another start won.
bool ReplaceRunningBar();
