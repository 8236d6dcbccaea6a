// The search modes and query editing of the panel's search box.
#pragma once
#include <string>

// 0 filter, 1 full-disk file names, 2 content.
void SetSearchMode(int mode);
// The new query with its caret (-1: at the end).
void SetQuery(const std::wstring& text, int caret);
// As SetQuery for the user's own edit of the box: a box the user emptied leaves LastQuery empty.
void EditQuery(const std::wstring& text, int caret);
void BeginQueryEdit();
void LeaveSearch();
void ApplyPendingFilter();
void RefreshResults();

// An edit in a search mode waits for Enter or a loss of focus.
extern bool PendingFilter;
