// The two searches of the search modes: full-disk names (walk, index, archive listings) and content.
#pragma once
#include <string>
#include <vector>

#include "Drawer/search/live_index.h"

extern std::vector<std::wstring> FullDiskRoots;
const size_t kSearchRowsShown = 300;

void RunFullDiskSearch();
void RunContentSearch();
bool FoldersFirstNameLess(const FullDiskResult& a, const FullDiskResult& b);
