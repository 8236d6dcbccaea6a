// Folder and query history and the quick-view folder.
#pragma once

void RefreshQuickViewFolder();
