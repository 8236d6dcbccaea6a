// The panel's metrics, placement and painting, as start-up needs them.
#pragma once
#include <windows.h>

void UpdateDpiMetrics();
void PlacePanelWindow();
void RenderPanel();
