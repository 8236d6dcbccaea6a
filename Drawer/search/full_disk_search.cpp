/*
 * Runs the two searches and fills the rows to display. The name search walks FullDiskRoots to the
 * shallow depth, adds hits from FileIndex once it is ready, then sorts and cuts the list; the
 * content search delegates to RunContentSearchOver. Both also leave a set of lower-cased hit
 * paths.
 */
#include "Drawer/search/full_disk_search.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cwctype>

#include "Drawer/core/drawer_state.h"
#include "Drawer/search/content_results.h"
#include "Drawer/search/file_index.h"
#include "Drawer/window/panel_body_inputs.h"

namespace {

// Lookups in ArchiveHitSet and BodyHitSet must lower their path the same way to match.
std::wstring PainterKey(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

int LogicalCompare(const std::wstring& a, const std::wstring& b) { return StrCmpLogicalW(a.c_str(), b.c_str()); }

}  // namespace

bool FoldersFirstNameLess(const FullDiskResult& a, const FullDiskResult& b) {
  if (a.isFolder != b.isFolder) return a.isFolder;
  // Digit runs compare as numbers, so file2 comes before file10.
  return StrCmpLogicalW(a.name.c_str(), b.name.c_str()) < 0;
}

void RunFullDiskSearch() {
  DisplayRows.clear();
  ArchiveHitSet.clear();
  FullDiskCollector c;
  if (!BeginFullDiskSearch(QueryText, c)) {
    RowsTotal = 0;
    return;
  }
  std::vector<std::wstring> paths;
  std::vector<uint8_t> isDirs;
  for (const std::wstring& root : FullDiskRoots) {
    if (PathIsDirectoryW(root.c_str())) WalkFolderTree(root, 0, paths, isDirs, true);
  }
  CollectWalked(paths, isDirs, c);
  if (IndexReady.load()) CollectIndexed(FileIndex, c);
  for (const std::wstring& hit : c.archiveHits) ArchiveHitSet.insert(PainterKey(hit));
  // Counted before the cut: 450 hits give a total of 450 but 300 rows.
  RowsTotal = static_cast<int32_t>(c.results.size());
  std::sort(c.results.begin(), c.results.end(), FoldersFirstNameLess);
  for (size_t i = 0; i < c.results.size() && i < kSearchRowsShown; ++i) DisplayRows.push_back(c.results[i].path);
}

void RunContentSearch() {
  ContentNameCompare = LogicalCompare;
  RowsTotal = static_cast<int32_t>(RunContentSearchOver(QueryText, DisplayRows, kSearchRowsShown));
  BodyHitSet.clear();
  for (const std::wstring& hit : ContentResults.bodyHits) BodyHitSet.insert(PainterKey(hit));
}

