#include <cstdio>

#include "Drawer/search/document_text.h"
#include "common/utf.h"

// The host reads with the C library; access times are not a concern of the developer tools.
bool ReadDocumentFile(const std::wstring& path, std::string& bytes) {
  FILE* f = fopen(WideToUtf8(path).c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  if (fseeko(f, 0, SEEK_END) == 0) {
    off_t size = ftello(f);
    if (size > 0 && size <= 0x20000000 && fseeko(f, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<size_t>(size));
      bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
      ok = !bytes.empty();
    }
  }
  fclose(f);
  return ok;
}
