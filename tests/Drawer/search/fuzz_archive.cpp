// One archive reader (chosen at build time) on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "Drawer/search/archive_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  MemorySource src(data, size);
  ArchiveFile a;
  a.file = &src;
  a.size = size;
  ArchiveListing l;
#if defined(FUZZ_FORMAT_zip)
  a.ListZip(l);
#elif defined(FUZZ_FORMAT_tar)
  a.ListTar(l);
#elif defined(FUZZ_FORMAT_7z)
  a.List7z(l);
#elif defined(FUZZ_FORMAT_rar4)
  a.ListRar4(l);
#elif defined(FUZZ_FORMAT_rar5)
  a.ListRar5(l);
#elif defined(FUZZ_FORMAT_cab)
  a.ListCab(l);
#elif defined(FUZZ_FORMAT_iso)
  a.ListIso(l);
#else
  a.ListEntries(l, L".zip");
#endif
  if (l.firstNames.size() > 256 || l.firstNames.size() > l.names.size()) __builtin_trap();
  return 0;
}
