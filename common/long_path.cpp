/*
 * Rewrites paths so that file calls reach long names and names ending in a dot or blank, using
 * string work alone. The variants with a held string return the caller's own pointer for ordinary
 * paths and build a new string only when the form changes.
 */
#include "common/long_path.h"

namespace {

bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

bool HasDotSegment(const std::wstring& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSlash(path[end])) ++end;
    std::wstring segment = path.substr(start, end - start);
    if (segment == L"." || segment == L"..") return true;
    start = end + 1;
  }
  return false;
}

std::wstring Backslashed(std::wstring path) {
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

// The prefix switches off Windows' own path clean-up, so slashes must be turned here and dot
// segments ruled out. A share loses its two leading slashes first: "//srv/s/f" becomes
// "\\?\UNC\srv\s\f".
std::wstring LongPathForm(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
  bool drive = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
               path[1] == L':' && IsSlash(path[2]);
  bool share = path.size() >= 3 && IsSlash(path[0]) && IsSlash(path[1]) && path[2] != L'?' && path[2] != L'.' &&
               !IsSlash(path[2]);
  if ((!drive && !share) || HasDotSegment(path)) return path;
  if (drive) return L"\\\\?\\" + Backslashed(path);
  return L"\\\\?\\UNC\\" + Backslashed(path.substr(2));
}

bool HasPartEndingInDotOrBlank(const wchar_t* path) {
  size_t start = 0;
  for (size_t i = 0; path[i]; ++i) {
    if (IsSlash(path[i])) {
      start = i + 1;
      continue;
    }
    bool end = path[i + 1] == 0 || IsSlash(path[i + 1]);
    if (!end || (path[i] != L'.' && path[i] != L' ')) continue;
    // "." and ".." are parts of their own, not names that end in a dot.
    size_t length = i + 1 - start;
    // In "a.\b" the part "a." counts, and so does "..." with length 3; "." and ".." do not.
    bool dots = path[start] == L'.' && (length == 1 || (length == 2 && path[start + 1] == L'.'));
    if (!dots) return true;
  }
  return false;
}

std::wstring ExactPathForm(const std::wstring& path) {
  return HasPartEndingInDotOrBlank(path.c_str()) ? LongPathForm(path) : path;
}

// The result may point into held, so held must outlive it and stay unchanged.
const wchar_t* ExactPath(const wchar_t* path, std::wstring& held) {
  if (!HasPartEndingInDotOrBlank(path)) return path;
  held = LongPathForm(path);
  return held.c_str();
}

namespace {
// This is 248: a path of 247 units keeps its form, one of 248 is converted.
const size_t kUsualFormMax = 260 - 12;
}  // namespace

std::wstring FileCallPathForm(const std::wstring& path) {
  return path.size() >= kUsualFormMax || HasPartEndingInDotOrBlank(path.c_str()) ? LongPathForm(path) : path;
}

const wchar_t* FileCallPath(const wchar_t* path, std::wstring& held) {
  size_t length = 0;
  while (path[length] && length < kUsualFormMax) ++length;
  if (length < kUsualFormMax && !HasPartEndingInDotOrBlank(path)) return path;
  held = LongPathForm(path);
  return held.c_str();
}
