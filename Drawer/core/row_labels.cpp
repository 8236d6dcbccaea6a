/*
 * Gives each path a "folder\name" label, groups the rows whose labels are equal apart from case,
 * and relabels each group of two or more. LabelGroup looks for the shortest run of folders,
 * starting where the paths first differ, that separates all rows of the group, and falls back to
 * full paths.
 */
#include "Drawer/core/row_labels.h"

#include <map>

#include "Drawer/core/drawer_state.h"
#include "Drawer/core/text_helpers.h"
#include "Drawer/window/panel_body_inputs.h"

namespace {

const wchar_t kLabelSeparator[] = L"  \u00B7  ";

std::wstring ShortLabel(const std::wstring& path) {
  size_t b = path.rfind(L'\\');
  if (b == std::wstring::npos) return path;
  std::wstring name = path.substr(b + 1);
  size_t a = b == 0 ? std::wstring::npos : path.rfind(L'\\', b - 1);
  std::wstring folder = a == std::wstring::npos ? path.substr(0, b) : path.substr(a + 1, b - a - 1);
  return folder + L"\\" + name;
}

std::vector<std::wstring> Segments(const std::wstring& path) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    // Empty pieces are skipped, so the leading backslashes of a share add no segments.
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool AllDistinct(const std::vector<std::wstring>& runs) {
  for (size_t a = 0; a < runs.size(); ++a) {
    if (runs[a].empty()) return false;
    for (size_t b = a + 1; b < runs.size(); ++b) {
      if (WideCompareNoCase(runs[a], runs[b]) == 0) return false;
    }
  }
  return true;
}

// Example: C:\x\p\src\a.txt and C:\y\p\src\a.txt have m = 5 and first differ at k = 1, so the runs
// are "x" and "y" and each is put before src\a.txt.
void LabelGroup(const std::vector<std::wstring>& paths, const std::vector<size_t>& rows,
                std::vector<std::wstring>& labels) {
  std::vector<std::vector<std::wstring>> segs;
  size_t m = SIZE_MAX;
  for (size_t r : rows) {
    segs.push_back(Segments(paths[r]));
    m = std::min(m, segs.back().size());
  }
  auto fullPaths = [&] {
    for (size_t r : rows) labels[r] = paths[r];
  };
  if (m < 3) return fullPaths();
  size_t k = m - 2;
  // The last two of the m segments are not compared. Without an earlier difference k stays m - 2,
  // which can still separate paths of different depth.
  for (size_t i = 0; i + 3 <= m && k == m - 2; ++i) {
    for (size_t g = 1; g < segs.size(); ++g) {
      if (WideCompareNoCase(segs[g][i], segs[0][i]) != 0) {
        k = i;
        break;
      }
    }
  }
  for (size_t j = k + 1; j <= m - 1; ++j) {
    std::vector<std::wstring> runs;
    for (const auto& s : segs) runs.push_back(JoinPathSegments(s, k, j));
    if (!AllDistinct(runs)) continue;
    for (size_t g = 0; g < rows.size(); ++g) {
      const auto& s = segs[g];
      labels[rows[g]] = runs[g] + kLabelSeparator + JoinPathSegments(s, s.size() - 2, s.size());
    }
    return;
  }
  fullPaths();
}

}  // namespace

void BuildRowLabelsFor(const std::vector<std::wstring>& paths, std::vector<std::wstring>& labels) {
  labels.clear();
  std::map<std::wstring, std::vector<size_t>, bool (*)(const std::wstring&, const std::wstring&)> groups(WideLessNoCase);
  for (size_t i = 0; i < paths.size(); ++i) {
    labels.push_back(ShortLabel(paths[i]));
    groups[labels.back()].push_back(i);
  }
  for (const auto& [label, rows] : groups) {
    if (rows.size() >= 2) LabelGroup(paths, rows, labels);
  }
}

void BuildRowLabels() { BuildRowLabelsFor(DisplayRows, RowLabels); }
