// Developer tool: builds the full-disk index over the given roots with the program's own code, keeps
// fileindex.bin and archindex.bin in the current folder, and prints the paths the query finds (every
// indexed path without --query), one per line in UTF-8.
//   file_index ROOT... [--query Q] [--repeat N]   builds, then saves N times in a row (for kill tests)
//   file_index [ROOT...] --load                     prints the entry count fileindex.bin loads as, or -1
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Drawer/search/file_index.h"
#include "common/utf.h"

namespace {

std::vector<std::wstring> Roots;

void GivenRoots(std::vector<std::wstring>& out) { out = Roots; }

std::wstring InCurrentFolder(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  std::wstring path(folder);
  if (path.back() != L'\\') path += L'\\';
  return path + name;
}

std::wstring FileIndexHere() { return InCurrentFolder(L"fileindex.bin"); }
std::wstring ArchiveIndexHere() { return InCurrentFolder(L"archindex.bin"); }

void PrintLine(const std::wstring& path, std::string& out) {
  out += WideToUtf8(path);
  out.push_back('\n');
  if (out.size() > (1u << 16)) {
    fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF alone
  std::wstring query;
  bool haveQuery = false, load = false;
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"--query" && i + 1 < argc) {
      query = argv[++i];
      haveQuery = true;
    } else if (a == L"--repeat" && i + 1 < argc) {
      repeat = _wtoi(argv[++i]);
    } else if (a == L"--load") {
      load = true;
    } else {
      Roots.push_back(a);
    }
  }
  IndexFiles = IndexSeam{GivenRoots, FileIndexHere, ArchiveIndexHere};
  if (load) {
    std::string bytes;
    IndexEntries entries;
    RootTimes rootTimes;
    bool ok = ReadWholeFile(FileIndexHere(), kFileIndexBytesMax, bytes) &&
              ParseFileIndex(bytes.data(), bytes.size(), entries);
    TakeRootLines(entries, Roots, rootTimes);
    printf("%d\n", ok ? static_cast<int>(entries.Count()) : -1);
    return 0;
  }
  if (Roots.empty()) {
    fprintf(stderr, "usage: file_index ROOT... [--query Q] [--repeat N] | --load\n");
    return 2;
  }
  IndexBuildResult result;
  BuildFileIndex(result);
  std::string text = repeat > 1 ? FileIndexText(result.entries) : std::string();
  for (int r = 1; r < repeat; ++r) ReplaceFileBytes(FileIndexPath, text);
  LiveIndex index;
  BuildLiveIndex(result.entries, result.listings, index);
  std::string out;
  if (!haveQuery) {
    for (size_t i = 0; i < index.Count(); ++i) PrintLine(index.Path(i), out);
  } else {
    FullDiskCollector c;
    c.limit = static_cast<size_t>(-1);
    if (BeginFullDiskSearch(query, c)) CollectIndexed(index, c);
    for (const FullDiskResult& r : c.results) PrintLine(r.path, out);
  }
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
