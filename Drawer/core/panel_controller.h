// Opening, animating and closing drawers.
#pragma once
#include <string>

const unsigned TIMER_ANIMATE = 3;  // 16 ms, while anything moves

// Advances every movement by one step, repaints, and starts or kills TIMER_ANIMATE.
void AnimateTick();
void OpenDrawer(int index);
// The rescan OpenDrawer leaves to its WM_APP_OPEN_RESCAN notice (nothing when none is pending).
void RunOpenRescan();
// Ends the open drawer's search, browsing, renaming, selection and hover, as closing it does.
void LeaveDrawerViews();
// 1 when closing started; 0 while a search mode is on or the query is not empty (unless it is the
// remembered query, brought back and untouched).
int CloseDrawer();
// The index of the drawer of that category, created and opened when none exists.
int EnsureCategoryDrawer(int category);
// An empty folder means the desktop folders.
void SetDrawerRoot(const std::wstring& folder);
void CommitDrawerRename();
void ClearSearchQuery();
