// The stored index files, fileindex.bin and archindex.bin: their texts, their readers, and the plan of
// a warm build. Pure functions of plain inputs; the builder thread does the file system work.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

const size_t kIndexEntriesMax = 400000;
const size_t kFileIndexBytesMax = 0x77FFFFF;
const size_t kArchiveIndexBytesMax = 0xFFFFFFF;

// Entries of one build, in index order.
struct IndexEntries {
  std::vector<std::wstring> paths;
  std::vector<uint8_t> isDir;
  std::vector<uint64_t> dirTimes;  // folders' last-write times, 0 for files
  void Clear();
  size_t Count() const { return paths.size(); }
};

struct ArchiveIndexEntry {
  uint64_t lastWrite = 0;
  uint64_t size = 0;
  std::string listing;  // folded names joined by line feeds
};
// Keyed by the archive's full path, ordinal code-unit order.
using ArchiveIndex = std::map<std::wstring, ArchiveIndexEntry>;

// Exactly 16 hex digits, else 0.
uint64_t ParseHex64(const char* digits);

// False (and out empty) when the text is not a whole index: no header or a last line without a line
// feed (the file ended early). Empty lines and paths that are empty or hold a NUL are skipped; at
// most 400,000 entries.
bool ParseFileIndex(const char* data, size_t size, IndexEntries& out);

// The walk roots' own last-write times. fileindex.bin keeps them as folder lines of the roots'
// paths, ahead of the entries; they are no entries of the index.
using RootTimes = std::map<std::wstring, uint64_t>;
// Moves the folder lines that name one of the roots out of the entries.
void TakeRootLines(IndexEntries& entries, const std::vector<std::wstring>& roots, RootTimes& out);
std::string FileIndexText(const IndexEntries& entries, const RootTimes& roots = RootTimes());

// False when the header is missing or the text ends early; records are read as far as they are whole.
bool ParseArchiveIndex(const char* data, size_t size, ArchiveIndex& out);
std::string ArchiveIndexText(const ArchiveIndex& index);

// What a warm build does with the loaded entries, given each folder's state now.
struct FolderStat {
  bool found = false;  // exists and is a folder
  uint64_t lastWrite = 0;
};
using FolderStatFn = FolderStat (*)(const std::wstring& path, void* context);

struct WarmPlan {
  std::vector<std::wstring> roots;  // top-most changed folders that still exist, in order
  // Walk roots walked whole: the file holds no line of their own, or every folder it lists below
  // them is gone.
  std::vector<std::wstring> freshRoots;
  // Walk roots whose own time changed: their files are listed again and their new folders walked.
  std::vector<std::wstring> relistRoots;
  // Loaded entries that stay, in order (dirTimes not filled); with walk roots given, only those
  // below one of them.
  IndexEntries kept;
  bool rewalk = false;              // false: the loaded index is used unchanged
};
void PlanWarmBuild(const IndexEntries& loaded, const RootTimes& rootTimes, const std::vector<std::wstring>& walkRoots,
                   FolderStatFn stat, void* context, WarmPlan& out);
// The path lies below the root (at any depth), or directly in it.
bool IsBelowRoot(const std::wstring& root, const std::wstring& path);
bool IsDirectlyInRoot(const std::wstring& root, const std::wstring& path);

// Folder depth of a re-walked root: its back-slashes, less a trailing one.
int RootDepth(const std::wstring& root);

// The stored listing of an archive: its distinct names ascending, each folded as the index folds
// names, in UTF-8 joined by line feeds.
template <typename NameSet>
std::string ArchiveListingText(const NameSet& names);
std::string FoldedUtf8(const std::wstring& name);
// The index's one case folding (names, archive listings and query words alike).
void FoldIndexText(std::wstring& text);
std::wstring NamePart(const std::wstring& path);

template <typename NameSet>
std::string ArchiveListingText(const NameSet& names) {
  std::string text;
  for (const std::wstring& name : names) {
    if (!text.empty()) text.push_back('\n');
    text += FoldedUtf8(name);
  }
  return text;
}
