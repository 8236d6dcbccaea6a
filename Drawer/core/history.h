// Folder and query history and the quick-view folder.
#pragma once
#include <string>

void RefreshQuickViewFolder();
// After another window came to the front: follows the foreground folder.
void TrackForegroundFolder();
void PushBrowseHistory(const std::wstring& folder);
