// One archive reader (chosen at build time) on arbitrary bytes, listing in full and for the peek;
// both listings must agree.
#include <cstddef>
#include <cstdint>

#include "Drawer/search/archive_file.h"
#include "tests/support/fuzz_work_budget.h"

namespace {

// The source and the reader are built anew on each call, so nothing carries over from the full
// listing to the peek.
bool List(const uint8_t* data, size_t size, ArchiveListing& l) {
  MemorySource src(data, size);
  ArchiveFile a;
  a.file = &src;
  a.size = size;
#if defined(FUZZ_FORMAT_zip)
  return a.ListZip(l);
#elif defined(FUZZ_FORMAT_tar)
  return a.ListTar(l);
#elif defined(FUZZ_FORMAT_7z)
  return a.List7z(l);
#elif defined(FUZZ_FORMAT_rar4)
  return a.ListRar4(l);
#elif defined(FUZZ_FORMAT_rar5)
  return a.ListRar5(l);
#elif defined(FUZZ_FORMAT_cab)
  return a.ListCab(l);
#elif defined(FUZZ_FORMAT_iso)
  return a.ListIso(l);
#else
  return a.ListEntries(l, L".zip");
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWorkBudget budget(size);
  if (size == 0) return 0;
  ArchiveListing full, peek;
  peek.firstOnly = true;
  // Both runs get the same bytes and differ only in firstOnly, which has to be set beforehand.
  bool fullOk = List(data, size, full), peekOk = List(data, size, peek);
  if (full.firstNames.size() > 256 || full.firstNames.size() > full.names.size()) __builtin_trap();
  // The peek is asked for a distinct count, which must equal the number of names in the full
  // listing.
  if (fullOk != peekOk || full.firstNames != peek.firstNames || full.names.size() != peek.DistinctCount()) __builtin_trap();
  // Equal counts alone would still let the peek hold different names, so each one is looked up.
  for (const std::wstring& n : full.names) {
    if (!peek.HasName(n)) __builtin_trap();
  }
  return 0;
}
