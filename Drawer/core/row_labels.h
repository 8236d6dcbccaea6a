// Short labels that tell search-result rows with equal names apart.
#pragma once
#include <string>
#include <vector>

// One label per path: "folder\name", extended by the shortest run of folder names that separates
// rows sharing a label; full paths where nothing separates them.
void BuildRowLabelsFor(const std::vector<std::wstring>& paths, std::vector<std::wstring>& labels);
// RowLabels := the labels of DisplayRows.
void BuildRowLabels();
