// Prints the text ExtractDocumentText yields for a file, in UTF-8 (developer tool, host only).
#include <cstdio>
#include <string>

#include "Drawer/search/document_text.h"
#include "common/utf.h"

// Exit status: 0 text printed, 1 nothing extracted, 2 wrong number of arguments.
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: extract_text FILE\n");
    return 2;
  }
  std::string path = argv[1];
  std::string text;
  std::string probe;
  if (!ExtractDocumentText(Utf8ToWide(path.data(), path.size()), text, false)) {
    // Read again only to choose the message; the status is 1 either way.
    bool readable = ReadDocumentFile(Utf8ToWide(path.data(), path.size()), probe);
    fprintf(stderr, "extract_text: %s: %s\n", path.c_str(), readable ? "no text found" : "cannot read the file (missing, empty or over 512 MiB)");
    return 1;
  }
  fwrite(text.data(), 1, text.size(), stdout);
  // A newline is added only where one is lacking, and empty text prints nothing.
  if (!text.empty() && text.back() != '\n') fputc('\n', stdout);
  return 0;
}
