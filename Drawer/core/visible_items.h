// The visible-item list of the open drawer.
#pragma once

// Recomputes ViewIndex when needed; called before every paint.
void RebuildVisibleItems();
