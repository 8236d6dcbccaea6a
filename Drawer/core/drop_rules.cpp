#include "Drawer/core/drop_rules.h"

#include "Drawer/core/text_helpers.h"

std::wstring FreeCopyName(const std::wstring& name, bool (*exists)(const std::wstring& name, void* context),
                          void* context, int limit) {
  if (!exists(name, context)) return name;
  size_t dot = name.rfind(L'.');
  if (dot == 0) dot = std::wstring::npos;  // ".profile" is all stem
  std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  std::wstring ext = dot == std::wstring::npos ? L"" : name.substr(dot);
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (int n = 2; n <= limit; ++n) {
    std::wstring candidate = stem + L" (" + std::to_wstring(n) + L")" + ext;
    if (!exists(candidate, context)) return candidate;
  }
  return std::wstring();
}

bool PathAtOrBelow(const std::wstring& path, const std::wstring& folder) {
  std::wstring p = ToBackslashesNoTrailing(path), f = ToBackslashesNoTrailing(folder);
  if (f.empty() || p.size() < f.size()) return false;
  if (WideCompareNoCase(p.substr(0, f.size()), f) != 0) return false;
  return p.size() == f.size() || f.back() == L'\\' || p[f.size()] == L'\\';
}
