// Prints every entry name an archive yields, one a line (UTF-8), for comparison with reference
// listers. Exit status: 0 listed, 1 not listed, 2 bad arguments.
#include <cstdio>
#include <string>

#include "Drawer/search/archive_file.h"
#include "common/utf.h"

int main(int argc, char** argv) {
  bool ordered = false;
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "--first") {
    ordered = true;
    first = 2;
  }
  if (argc - first != 1) {
    std::fprintf(stderr, "usage: list_archive [--first] archive\n");
    return 2;
  }
  std::string path = argv[first];
  StdioSource source;
  if (!source.Open(path) || source.size == 0) return 1;
  std::wstring extension;
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = Utf8ToWide(path.data() + dot, path.size() - dot);
  }
  ArchiveFile archive;
  archive.file = &source;
  archive.size = source.size;
  ArchiveListing listing;
  bool ok = archive.ListEntries(listing, extension.empty() ? nullptr : extension.c_str());
  // One block of output.
  std::string out;
  auto print = [&](const std::wstring& n) {
    out += WideToUtf8(n);
    out += '\n';
  };
  if (ordered) {
    for (const std::wstring& n : listing.firstNames) print(n);
  } else {
    for (const std::wstring& n : listing.names) print(n);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return ok ? 0 : 1;
}
