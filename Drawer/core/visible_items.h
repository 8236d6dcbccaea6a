// The visible-item list of the open drawer.
#pragma once

// Recomputes ViewIndex when needed; called before every paint.
void RebuildVisibleItems();

// Row selection over the display rows.
#include <string>
#include <vector>
void UpdateRowSelection(int row, bool ctrl, bool shift);
void ClearRowSelection();
void SelectOnlyRow(int row);
void ResetRowSelectionToTop();
void ClearRowSelectionClampOffset();
// The paths a context menu acts on: the selected rows, else the current row.
std::vector<std::wstring> CollectTargetPaths();
// Path of display row `row` (a browse row or the open drawer's item); empty when out of range.
std::wstring VisibleEntryPath(int row);
