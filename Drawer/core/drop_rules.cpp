#include "Drawer/core/drop_rules.h"

#include <string_view>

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

namespace {

const wchar_t kTemporaryStart[] = L".caskel-copy-";
const wchar_t kTemporaryEnd[] = L".part";
const size_t kTemporaryStartLength = sizeof(kTemporaryStart) / sizeof(wchar_t) - 1;
const size_t kTemporaryEndLength = sizeof(kTemporaryEnd) / sizeof(wchar_t) - 1;

}  // namespace

std::wstring CopyTemporaryName(unsigned long process, unsigned long serial) {
  return kTemporaryStart + std::to_wstring(process) + L"-" + std::to_wstring(serial) + kTemporaryEnd;
}

bool IsCopyTemporaryName(const wchar_t* name, size_t length) {
  if (length <= kTemporaryStartLength + kTemporaryEndLength) return false;
  if (std::wstring_view(name, kTemporaryStartLength) != kTemporaryStart) return false;
  if (std::wstring_view(name + length - kTemporaryEndLength, kTemporaryEndLength) != kTemporaryEnd) return false;
  // Two numbers joined by one dash, as CopyTemporaryName writes them.
  int dashes = 0;
  bool digit = false;
  for (size_t i = kTemporaryStartLength; i < length - kTemporaryEndLength; ++i) {
    wchar_t c = name[i];
    if (c == L'-' && digit && dashes == 0) {
      ++dashes;
      digit = false;
    } else if (c >= L'0' && c <= L'9') {
      digit = true;
    } else {
      return false;
    }
  }
  return dashes == 1 && digit;
}

bool PathAtOrBelow(const std::wstring& path, const std::wstring& folder) {
  std::wstring p = ToBackslashesNoTrailing(path), f = ToBackslashesNoTrailing(folder);
  if (f.empty() || p.size() < f.size()) return false;
  if (WideCompareNoCase(p.substr(0, f.size()), f) != 0) return false;
  return p.size() == f.size() || f.back() == L'\\' || p[f.size()] == L'\\';
}
