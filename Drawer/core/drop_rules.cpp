/*
 * Works out names and paths for a drop on text alone; whether a name is taken is asked through the
 * caller's callback. The pattern used to build temporary names also guards the record: a line read
 * back is kept only if its last part fits the pattern, so a line naming an ordinary file is
 * dropped. The builder and the checker share the start and end constants, but the
 * digits-dash-digits middle is spelled out in each, so a change to one needs the same change in
 * the other.
 */
#include "Drawer/core/drop_rules.h"

#include <string_view>

#include "Drawer/core/text_helpers.h"
#include "common/utf.h"
#include "common/work_count.h"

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
// The array size counts the ending null, hence the minus one.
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
    // A dash passes only once and only after a digit, and it clears `digit` so that the second
    // number must bring its own. "12-7" passes, while "-7", "12-" and "1-2-3" fail.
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
  // An equal prefix is not enough: "C:\ab" starts with "C:\a" but is not below it, so the match
  // must end at a separator. A folder that still ends in a backslash already stops at one.
  return p.size() == f.size() || f.back() == L'\\' || p[f.size()] == L'\\';
}

std::string FormatCopyRecord(const std::vector<std::wstring>& temporaries) {
  std::string out;
  for (const std::wstring& path : temporaries) {
    AppendWideAsUtf8(out, path);
    out += "\r\n";
  }
  return out;
}

namespace {

const size_t kRecordLineMax = 32767;

// An absolute drive ("C:\") or share ("\\server\share\") path whose parts are all names, the last a
// temporary one.
bool IsRecordedTemporary(const std::wstring& path) {
  if (path.size() < 4 || path.size() > kRecordLineMax) return false;
  bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) && path[1] == L':' &&
               path[2] == L'\\';
  bool share = path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.' && path[2] != L'\\';
  if (!drive && !share) return false;
  size_t start = drive ? 3 : 2;
  // The `<=` lets a path with a final backslash reach one more, empty part, which is then refused.
  for (size_t at = start; at <= path.size();) {
    size_t end = path.find(L'\\', at);
    if (end == std::wstring::npos) end = path.size();
    std::wstring_view part(path.data() + at, end - at);
    if (part.empty() || part == L"." || part == L".." || part.find_first_of(L"/:*?\"<>|") != std::wstring_view::npos) {
      return false;
    }
    if (end == path.size()) return IsCopyTemporaryName(part.data(), part.size());
    at = end + 1;
  }
  return false;
}

}  // namespace

std::vector<std::wstring> ParseCopyRecord(const char* bytes, size_t count) {
  std::vector<std::wstring> out;
  if (count > kCopyRecordBytesMax) count = kCopyRecordBytesMax;
  for (size_t at = 0; at < count && out.size() < kCopyRecordEntriesMax;) {
    size_t end = at;
    while (end < count && bytes[end] != '\n') ++end;
    CountWork(1 + (end - at) / 8);
    size_t length = end - at;
    if (length > 0 && bytes[at + length - 1] == '\r') --length;
    // One UTF-16 unit takes at most three bytes in UTF-8, so a longer line could not pass the
    // length test after conversion and is skipped unconverted.
    if (length > 0 && length <= kRecordLineMax * 3) {
      std::wstring path = Utf8ToWide(bytes + at, length);
      if (IsRecordedTemporary(path)) out.push_back(path);
    }
    at = end + 1;
  }
  return out;
}

// Splits the path after its root and keeps a stack of parts, on which ".." takes off the last one:
// "C:/a/./b/../c" gives "C:\a\c".
std::wstring NormalAbsolutePath(const std::wstring& path) {
  std::wstring p = path;
  for (wchar_t& c : p) {
    if (c == L'/') c = L'\\';
  }
  bool drive = p.size() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':' &&
               p[2] == L'\\';
  bool share = p.size() >= 3 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'?' && p[2] != L'.' && p[2] != L'\\';
  if (!drive && !share) return std::wstring();
  std::vector<std::wstring> parts;
  size_t fixed = 0;  // parts of the root that ".." never leaves: the share's server and name
  for (size_t at = drive ? 3 : 2; at <= p.size();) {
    size_t end = p.find(L'\\', at);
    if (end == std::wstring::npos) end = p.size();
    std::wstring part = p.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (parts.size() > fixed) parts.pop_back();
      continue;
    }
    parts.push_back(part);
    // The first two parts of a share become fixed as they arrive, so "\\s\d\..\x" gives "\\s\d\x"
    // rather than losing "d".
    if (share && parts.size() <= 2) fixed = parts.size();
  }
  if (share && fixed < 2) return std::wstring();
  std::wstring out = drive ? p.substr(0, 2) : L"\\\\";
  // A share's first part needs no separator because `out` already ends in two backslashes; a drive
  // starts as "C:" and needs one before each part.
  for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 && share ? L"" : L"\\") + parts[i];
  if (drive && parts.empty()) out += L"\\";
  return out;
}
