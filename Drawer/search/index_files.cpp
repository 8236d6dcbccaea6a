/*
 * Turns index entries and archive listings into the text of the two stored files and back, and
 * plans what a warm build has to walk again. Loaded entries first pass through TakeRootLines,
 * which separates the roots' own times, and then PlanWarmBuild compares stored folder times with
 * current ones. Its result splits the work into entries to keep and three kinds of folders to
 * walk. The path helpers compare code units exactly, so case matters, and expect back-slashes as
 * separators.
 */
#include "Drawer/search/index_files.h"

#include <cstring>
#include <set>

#include "Drawer/search/text_find.h"
#include "common/utf.h"
#include "common/work_count.h"

namespace {

const char kFileHeader[] = "FI3\n";
const char kArchiveHeader[] = "FIA1\n";

// Writes 16 digits, highest first and zero-padded (255 ends in 00ff), because the parsers find the
// fields at fixed offsets.
void AppendHex64(uint64_t v, std::string& out) {
  static const char digits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out.push_back(digits[(v >> shift) & 15]);
}

// A prefix of the path ending just before one of its back-slashes is in the set.
bool UnderAny(const std::wstring& path, const std::set<std::wstring>& folders) {
  if (folders.empty()) return false;
  // The path itself is not tested: for C:\A\B the prefixes are C: and C:\A. A changed folder
  // therefore does not count as lying under itself.
  for (size_t i = path.find(L'\\'); i != std::wstring::npos; i = path.find(L'\\', i + 1)) {
    if (folders.count(path.substr(0, i))) return true;
  }
  return false;
}

}  // namespace

void IndexEntries::Clear() {
  paths.clear();
  isDir.clear();
  dirTimes.clear();
}

// Reads 16 characters without a length check, so the caller must have made sure they exist. One
// character that is no hex digit makes the whole value 0.
uint64_t ParseHex64(const char* d) {
  uint64_t v = 0;
  for (int i = 0; i < 16; ++i) {
    char c = d[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return 0;
    }
    v = (v << 4) | digit;
  }
  return v;
}

bool ParseFileIndex(const char* data, size_t size, IndexEntries& out) {
  out.Clear();
  if (size < 4 || size > kFileIndexBytesMax || std::memcmp(data, kFileHeader, 4) != 0) return false;
  // With a line feed as the last byte, the memchr in the loop finds one for every line, and its
  // result needs no null check.
  if (data[size - 1] != '\n') return false;
  size_t pos = 4;
  while (pos < size && out.Count() < kIndexEntriesMax) {
    CountWork(1);
    const char* line = data + pos;
    const char* lf = static_cast<const char*>(std::memchr(line, '\n', size - pos));
    size_t len = static_cast<size_t>(lf - line);
    pos += len + 1;
    if (len == 0) continue;
    bool dir = line[0] == 'D';
    uint64_t time = 0;
    size_t from = 1;
    // D, 16 digits and a tab take 18 characters, so 19 leaves at least one for the path. A folder
    // line of another shape is read as a path from its second character, with time 0.
    if (dir && len >= 19 && line[17] == '\t') {
      time = ParseHex64(line + 1);
      from = 18;
    }
    std::wstring path = Utf8ToWide(line + from, len - from);
    if (path.empty() || path.find(L'\0') != std::wstring::npos) continue;
    out.paths.push_back(std::move(path));
    out.isDir.push_back(dir ? 1 : 0);
    out.dirTimes.push_back(time);
  }
  return true;
}

// Compacts the entries in place and keeps their order. A root must be spelled exactly as in its
// line to be found, and with no roots given the entries stay as they are.
void TakeRootLines(IndexEntries& e, const std::vector<std::wstring>& roots, RootTimes& out) {
  out.clear();
  if (roots.empty()) return;
  const std::set<std::wstring> wanted(roots.begin(), roots.end());
  size_t kept = 0;
  for (size_t i = 0; i < e.Count(); ++i) {
    if (e.isDir[i] && wanted.count(e.paths[i])) {
      out[e.paths[i]] = i < e.dirTimes.size() ? e.dirTimes[i] : 0;
      continue;
    }
    // Until the first root line is taken out both positions are equal, and moving a string onto
    // itself must be avoided.
    if (kept != i) {
      e.paths[kept] = std::move(e.paths[i]);
      e.isDir[kept] = e.isDir[i];
      if (i < e.dirTimes.size()) e.dirTimes[kept] = e.dirTimes[i];
    }
    ++kept;
  }
  e.paths.resize(kept);
  e.isDir.resize(kept);
  if (e.dirTimes.size() > kept) e.dirTimes.resize(kept);
}

std::string FileIndexText(const IndexEntries& e, const RootTimes& roots) {
  std::string text;
  text.reserve((e.Count() + roots.size()) * 96 + 8);
  text += kFileHeader;
  // Root lines look like any folder line; it takes the list of roots to tell them apart on
  // loading.
  for (const auto& [path, time] : roots) {
    text.push_back('D');
    AppendHex64(time, text);
    text.push_back('\t');
    text += WideToUtf8(path);
    text.push_back('\n');
  }
  for (size_t i = 0; i < e.Count(); ++i) {
    if (e.isDir[i]) {
      text.push_back('D');
      AppendHex64(i < e.dirTimes.size() ? e.dirTimes[i] : 0, text);
      text.push_back('\t');
    } else {
      text.push_back('F');
    }
    AppendWideAsUtf8(text, e.paths[i]);
    text.push_back('\n');
  }
  return text;
}

bool ParseArchiveIndex(const char* data, size_t size, ArchiveIndex& out) {
  out.clear();
  // Four bytes are compared, without the header's line feed. Reading then starts at that line
  // feed, which gives an empty line that the length test below skips.
  if (size <= 4 || size > kArchiveIndexBytesMax || std::memcmp(data, kArchiveHeader, 4) != 0) return false;
  if (data[size - 1] != '\n') return false;
  size_t pos = 4;
  while (pos < size) {
    CountWork(1);
    const char* line = data + pos;
    const char* lf = static_cast<const char*>(std::memchr(line, '\n', size - pos));
    size_t len = static_cast<size_t>(lf - line);
    pos += len + 1;
    // A record has two 16-digit numbers, a tab at 32 and the path from 33 on; the next tab ends
    // the path and the rest is the listing.
    if (len <= 33 || line[32] != '\t') continue;
    const char* tab = static_cast<const char*>(std::memchr(line + 33, '\t', len - 33));
    if (!tab) continue;
    std::wstring path = Utf8ToWide(line + 33, static_cast<size_t>(tab - line) - 33);
    if (path.empty()) continue;
    ArchiveIndexEntry entry;
    entry.lastWrite = ParseHex64(line);
    entry.size = ParseHex64(line + 16);
    entry.listing.assign(tab + 1, line + len);
    for (char& c : entry.listing) {
      // Names within a listing are separated by 0x1f in the file, since a line feed ends the
      // record.
      if (c == '\x1f') c = '\n';
    }
    // For a path that occurs twice the later record wins.
    out[path] = std::move(entry);
  }
  return true;
}

std::string ArchiveIndexText(const ArchiveIndex& index) {
  std::string text = kArchiveHeader;
  for (const auto& [path, entry] : index) {
    AppendHex64(entry.lastWrite, text);
    AppendHex64(entry.size, text);
    text.push_back('\t');
    text += WideToUtf8(path);
    text.push_back('\t');
    // Marks where the listing starts, so the replacement leaves the earlier fields alone.
    size_t at = text.size();
    text += entry.listing;
    for (size_t i = at; i < text.size(); ++i) {
      if (text[i] == '\n') text[i] = '\x1f';
    }
    text.push_back('\n');
  }
  return text;
}

bool IsBelowRoot(const std::wstring& root, const std::wstring& path) {
  const size_t n = root.size() - (!root.empty() && root.back() == L'\\' ? 1 : 0);
  return path.size() > n + 1 && path.compare(0, n, root, 0, n) == 0 && path[n] == L'\\';
}

bool IsDirectlyInRoot(const std::wstring& root, const std::wstring& path) {
  if (!IsBelowRoot(root, path)) return false;
  const size_t n = root.size() - (root.back() == L'\\' ? 1 : 0);
  // Another back-slash after the root's separator means the path lies deeper.
  return path.find(L'\\', n + 1) == std::wstring::npos;
}

// Finds folders whose time changed or that are gone, decides for each walk root whether to walk it
// whole, list it again or leave it, and then copies the entries that none of these walks will
// produce anew.
void PlanWarmBuild(const IndexEntries& loaded, const RootTimes& rootTimes, const std::vector<std::wstring>& walkRoots,
                   FolderStatFn stat, void* context, WarmPlan& out) {
  out.roots.clear();
  out.freshRoots.clear();
  out.relistRoots.clear();
  out.kept.Clear();
  out.rewalk = false;
  std::set<std::wstring> changed, gone;
  for (size_t i = 0; i < loaded.Count(); ++i) {
    if (!loaded.isDir[i]) continue;
    FolderStat now = stat(loaded.paths[i], context);
    uint64_t stored = i < loaded.dirTimes.size() ? loaded.dirTimes[i] : 0;
    if (!now.found) {
      changed.insert(loaded.paths[i]);
      // A gone folder is in both sets: through changed its contents are dropped, through gone it
      // is itself dropped and not walked.
      gone.insert(loaded.paths[i]);
    } else if (now.lastWrite != stored) {
      changed.insert(loaded.paths[i]);
    }
  }
  for (const std::wstring& root : walkRoots) {
    FolderStat now = stat(root, context);
    if (!now.found) continue;
    size_t listed = 0, vanished = 0;
    for (size_t i = 0; i < loaded.Count(); ++i) {
      if (!loaded.isDir[i] || !IsBelowRoot(root, loaded.paths[i])) continue;
      ++listed;
      vanished += gone.count(loaded.paths[i]);
    }
    auto stored = rootTimes.find(root);
    // The listed test keeps a root without any stored folders from counting as wholly vanished, as
    // 0 would equal 0.
    if (stored == rootTimes.end() || (listed > 0 && vanished == listed)) {
      out.freshRoots.push_back(root);
    } else if (stored->second != now.lastWrite) {
      out.relistRoots.push_back(root);
    }
  }
  auto belowFresh = [&](const std::wstring& path) {
    for (const std::wstring& root : out.freshRoots) {
      if (IsBelowRoot(root, path)) return true;
    }
    return false;
  };
  // With walk roots given, what lies below none of them is not the disk the index covers.
  auto outside = [&](const std::wstring& path) {
    if (walkRoots.empty()) return false;
    for (const std::wstring& root : walkRoots) {
      if (IsBelowRoot(root, path)) return false;
    }
    return true;
  };
  bool strays = false;
  // Strays alone are reason enough for a rewalk result, since they have to be removed from the
  // index.
  for (size_t i = 0; i < loaded.Count() && !strays; ++i) strays = outside(loaded.paths[i]);
  // Folders directly in a relisted root stay, as RelistRoot recognizes them; its files are dropped
  // because they are listed again.
  auto fileInRelisted = [&](size_t i) {
    if (loaded.isDir[i]) return false;
    for (const std::wstring& root : out.relistRoots) {
      if (IsDirectlyInRoot(root, loaded.paths[i])) return true;
    }
    return false;
  };
  for (const std::wstring& path : changed) {
    // If C:\A and C:\A\B both changed, C:\A alone is walked, as that walk reaches B. Folders below
    // a fresh root are left to the walk of that root.
    if (!gone.count(path) && !UnderAny(path, changed) && !belowFresh(path)) out.roots.push_back(path);
  }
  if (out.roots.empty() && out.freshRoots.empty() && out.relistRoots.empty() && !strays) return;
  out.rewalk = true;
  for (size_t i = 0; i < loaded.Count(); ++i) {
    const std::wstring& path = loaded.paths[i];
    if (loaded.isDir[i] && gone.count(path)) continue;
    // A changed folder keeps its own entry and loses what lies below it, because WalkFolderTree
    // adds the contents but not the starting folder.
    if (UnderAny(path, changed) || belowFresh(path) || fileInRelisted(i) || outside(path)) continue;
    out.kept.paths.push_back(path);
    out.kept.isDir.push_back(loaded.isDir[i]);
  }
}

int RootDepth(const std::wstring& root) {
  int n = 0;
  for (wchar_t c : root) n += c == L'\\' ? 1 : 0;
  if (!root.empty() && root.back() == L'\\') --n;
  return n < 0 ? 0 : n;
}

void FoldIndexText(std::wstring& text) { FoldCaseInPlace(text.data(), text.size()); }

std::string FoldedUtf8(const std::wstring& name) {
  std::wstring folded = name;
  FoldIndexText(folded);
  return WideToUtf8(folded);
}

std::wstring NamePart(const std::wstring& path) {
  size_t slash = path.rfind(L'\\');
  // A path without a back-slash is returned whole; one that ends in a back-slash gives an empty
  // name.
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
