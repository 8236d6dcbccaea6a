// Opening, animating and closing drawers.
#pragma once

void OpenDrawer(int index);
