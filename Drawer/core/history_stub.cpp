#include "Drawer/core/history.h"

// Stand-ins until the histories land.
void RefreshQuickViewFolder() {}
void TrackForegroundFolder() {}
void PushBrowseHistory(const std::wstring&) {}
